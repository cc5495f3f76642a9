// The driver: the run sequence, the info file, the allocator's failure path,
// the final listing, the code tracer and the data pass.
#pragma once

#include "base/output.h"
#include "run/run.h"

// Prints the optional symbol dump, then the sorted listing.
void DumpSymboles();

// Traces the code from ListEntryPoints, then turns the rest of the program
// body into data lines.
void ComputeFlags();

// Releases everything a run gathered and puts every global back as it is at
// start-up, so that another run can follow in the same process.
void ResetRun();

// The whole run of "doorstep VARFILE INFOFILE", its output written out;
// returns the exit status.
int RunDoorstep(int argc, char **argv);
