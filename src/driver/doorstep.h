// The driver: the process-wide state of one run, the allocator, label naming,
// the final listing and the code tracer.
#pragma once

#include <cstddef>

#include "driver/io.h"
#include "lists/liste.h"

extern List ListLabels;      // every label
extern List ListImported;    // stored references still to be shown by name
extern List ListEntryPoints; // queue of offsets to trace
extern List ListStopPoints;  // offsets where tracing stops
extern List ListDisas;       // instruction and data lines
extern List ListFirst;       // header, trailer and table texts
extern tBuffer *Buffer;      // the loaded image
extern int FindStrings;
extern int DumpSymbols;

// The one allocator: never returns without a block. On failure it reports,
// lists what was gathered so far (once) and ends the process with status 1.
void *Errmalloc(std::size_t size);

// The name of the label at pOffset; a new "L%03X" name when there is none.
// The text stays valid until the next generated name.
const char *GetLabelName(word pOffset);

// Prints the optional symbol dump, then the sorted listing.
void DumpSymboles();

// Traces the code from ListEntryPoints, then turns the rest of the program
// body into data lines.
void ComputeFlags();

// Ends the run with Status after writing out what is buffered. A harness
// that runs doorstep in-process may install ExitHook, which must not return
// (it may throw), to take the exit instead.
[[noreturn]] void ExitRun(int Status);
extern void (*ExitHook)(int Status);

// Releases everything a run gathered and puts every global back as it is at
// start-up, so that another run can follow in the same process.
void ResetRun();

// The whole run of "doorstep VARFILE INFOFILE"; returns the exit status.
int RunDoorstep(int argc, char **argv);
