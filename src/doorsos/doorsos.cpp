#include "doorsos/doorsos.h"

List ReadImported(tBuffer *) { return List(); }
