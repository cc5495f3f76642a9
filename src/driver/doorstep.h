// The driver: the run sequence, the info file, the allocator's failure path,
// the final listing, the code tracer and the data pass.
#pragma once

#include <cstdio>
#include <string_view>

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

// Reads the records "KEY =HEX" of an info file as a run reads them, giving
// each readable one to Take (the key, the value's low 16 bits); nothing for
// a null file.
void ReadInfoRecords(std::FILE *Info, void (*Take)(const char *Key, word Offset, void *Context),
                     void *Context);

// A run up to its trace: loads the variable file at VarPath, takes the
// records of the info file (the text InfoText when it is given, otherwise
// the file at InfoPath; neither may be null), the header's entry points and
// the DoorsOS tables. 0 when the program is ready for ComputeFlags; otherwise
// the exit status, its message written (a damaged table ends the run through
// ExitRun).
int LoadRun(const char *VarPath, const char *InfoPath, const std::string_view *InfoText);

// "doorstep --propose VARFILE [INFOFILE]": the info file that the program's
// own evidence gives, on standard output, one reason a record on standard
// error (driver/propose.cpp); returns the exit status.
int RunPropose(int argc, char **argv);

// Puts on standard output the usage text for "--help" or the version line for
// "--version" and gives true; gives false for any other argument, or none.
bool PutOptionText(const char *Arg);

// The whole run of "doorstep VARFILE INFOFILE", of "doorstep --records
// VARFILE INFOFILE", or of "doorstep --help" or "doorstep --version", its
// output written out; returns the exit status.
int RunDoorstep(int argc, char **argv);
