// The two options that answer without a run: --help and --version.
#include "driver/doorstep.h"

#include <cstring>

#ifndef DOORSTEP_VERSION
#error "DOORSTEP_VERSION is defined by the build, from the project's version"
#endif

namespace {

// One string made of adjacent literals, so each line carries its own \n and no comma may stand
// between them. RunPropose prints a shorter usage line of its own when its argument count is
// wrong: a change to the arguments of --propose has to be made in both places.
const char Usage[] =
    "Usage: doorstep VARFILE INFOFILE\n"
    "       doorstep --records VARFILE INFOFILE\n"
    "       doorstep --gas VARFILE INFOFILE\n"
    "       doorstep --propose VARFILE [INFOFILE]\n"
    "       doorstep --help | --version\n"
    "\n"
    "Disassembles the DoorsOS program or library held in the calculator variable\n"
    "file VARFILE (TI-89, TI-92, TI-92 Plus) into a 68000 assembly listing on\n"
    "standard output, following the flow of control from its entry points.\n"
    "\n"
    "INFOFILE holds records \"KEY =HEX\", one to a line. Keys are case-sensitive\n"
    "and need a blank before the \"=\"; offsets count from the first byte of the\n"
    "program data. A missing info file is the same as an empty one.\n"
    "  EntryPoint =OFFSET  also trace code from this offset\n"
    "  StopPoint =OFFSET   never trace code at this offset: its bytes are data\n"
    "  FindStrings =1      list labelled texts of five characters or more, ended\n"
    "                      by a 0 byte, as quoted strings (the value is not used)\n"
    "  DumpSymbols =1      print the internal symbol tables before the listing\n"
    "                      (the value is not used)\n"
    "Other keys are ignored; each record taken is echoed on standard error.\n"
    "\n"
    "--records writes the program's model for tools instead of the listing: JSON\n"
    "Lines, one object for each listed line, label and table entry, then a\n"
    "summary (the format and its version are in the manual).\n"
    "\n"
    "--gas writes the program as a source for GNU as (m68k-linux-gnu-as -m68000)\n"
    "that builds it back, its DoorsOS header and tables computed from labels, so\n"
    "that it can be changed (doorstep-gas --build makes the calculator file).\n"
    "\n"
    "--propose writes an info file to use on standard output: the records of\n"
    "INFOFILE first, then the EntryPoint and StopPoint records that the program's\n"
    "own evidence gives (pointers, names, switch tables, calls that never\n"
    "return), each tried in a new trace; the reason for each goes to standard\n"
    "error. Status 1 when the program is not listed with the proposal.\n"
    "\n"
    "--help, --version, --records, --gas and --propose are options only as the\n"
    "first argument: a variable file of that name is given as ./--help.\n"
    "\n"
    "The manual: man doorstep\n";

} // namespace

// Returns true when Arg was one of the two options and its text has gone to Out, false when
// nothing was written and Arg is still to be interpreted.
bool PutOptionText(const char *Arg) {
  // strcmp must not be given a null pointer; argv[1] is null when the program is started without
  // arguments.
  if (!Arg)
    return false;
  // The whole argument has to match, case included: "./--help" gives false here, which is what
  // lets a variable file of that name be opened.
  if (std::strcmp(Arg, "--help") == 0) {
    Out << Usage;
    return true;
  }
  if (std::strcmp(Arg, "--version") == 0) {
    // The literals are joined at compile time, so DOORSTEP_VERSION must be defined with its
    // quotes: "1.2" would give "doorstep 1.2".
    Out << "doorstep " DOORSTEP_VERSION "\n";
    return true;
  }
  // File names end up here, and so do --records, --gas and --propose.
  return false;
}
