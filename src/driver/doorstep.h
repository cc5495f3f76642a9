// The driver: the run sequence, the info file, the allocator's failure path,
// the final listing, the code tracer and the data pass.
#pragma once

#include "base/output.h"
#include "run/run.h"

// Prints the optional symbol dump, then the sorted listing.
void DumpSymboles();

// Prints the records for tools (JSON Lines) in place of the listing.
void PrintRecords();

// Prints the program as a GNU as source that builds it back, in place of
// the listing.
void PrintSource();

// Traces the code from ListEntryPoints, then turns the rest of the program
// body into data lines.
void ComputeFlags();

// Releases everything a run gathered and puts every global back as it is at
// start-up, so that another run can follow in the same process.
void ResetRun();

// Puts on standard output the usage text for "--help" or the version line for
// "--version" and gives true; gives false for any other argument, or none.
bool PutOptionText(const char *Arg);

// The whole run of "doorstep VARFILE INFOFILE", of "doorstep --records
// VARFILE INFOFILE", or of "doorstep --help" or "doorstep --version", its
// output written out; returns the exit status.
int RunDoorstep(int argc, char **argv);
