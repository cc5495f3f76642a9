/*
 * Hands the command line to RunDoorstep and returns its result as exit status.
 */
#include "driver/doorstep.h"

int main(int argc, char **argv) { return RunDoorstep(argc, argv); }
