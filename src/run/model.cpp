/*
 * Holds the process's one model; a reset assigns a default-built one.
 */
#include "run/model.h"

sModel Model;

void ResetModel() { Model = sModel(); }
