// The command line: "--help" and "--version" as the exact first argument
// print their text on standard output and exit 0; every other first argument
// is a variable file, as it always was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "run.h"

namespace {

namespace fs = std::filesystem;
using fixture::Outcome;
using fixture::RunDoorstep;
using fixture::Stream;

const std::string Help =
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

const std::string Version = "doorstep 1.0\n";

struct Case {
  std::vector<std::string> Args;
  std::string Out;
};

std::string Show(const std::vector<std::string> &Args) {
  std::string s = "doorstep";
  for (const auto &a : Args)
    s += " '" + a + "'";
  return s;
}

TEST(CommandLine, OptionsPrintTheirTextAndExitZero) {
  const Case Cases[] = {
      {{"--help"}, Help},
      {{"--version"}, Version},
      // Further arguments are ignored, as they are after a run's two files.
      {{"--help", "examples/hello.89z", "examples/hello.nfo"}, Help},
      {{"--version", "--help"}, Version},
      {{"--help", "--version"}, Help},
  };
  for (const Case &c : Cases) {
    const Outcome o = RunDoorstep(c.Args);
    EXPECT_EQ(o.Out, c.Out) << Show(c.Args);
    EXPECT_EQ(o.Err, "") << Show(c.Args);
    EXPECT_EQ(o.Status, 0) << Show(c.Args);
  }
}

TEST(CommandLine, EveryOtherFirstArgumentIsAVariableFile) {
  // None of these names a file, so each is the failed load it always was;
  // no argument at all is the same.
  const std::vector<std::string> Cases[] = {
      {},           {"--helpx"}, {"-help"},    {"--HELP"},      {"--help="},
      {"--version2"}, {"-h"},    {"-V"},       {"-v"},          {"--"},
      {" --help"},  {"--help "}, {""},         {"help"},        {"--helpx", "--help"},
  };
  for (const auto &Args : Cases) {
    const Outcome o = RunDoorstep(Args);
    EXPECT_EQ(o.Out, "Error on file openning.\n") << Show(Args);
    EXPECT_EQ(o.Err, "") << Show(Args);
    EXPECT_EQ(o.Status, 1) << Show(Args);
  }
}

TEST(CommandLine, FilesNamedLikeTheOptionsAreReachable) {
  // The hello program as a variable file named --help and its info file
  // named --version: "./--help" is a path, and the second argument is never
  // an option. The listing is the golden one.
  const fs::path Golden = fs::path(DOORSTEP_SOURCE_DIR) / "tests" / "golden" / "hello";
  const fs::path Dir = fixture::TempDir();
  fs::copy_file(Golden / "prog.89z", Dir / "--help");
  fs::copy_file(Golden / "prog.nfo", Dir / "--version");
  const fs::path Before = fs::current_path();
  fs::current_path(Dir);
  const Outcome o = RunDoorstep({"./--help", "--version"});
  fs::current_path(Before);
  fs::remove_all(Dir);
  EXPECT_EQ(o.Out, fixture::ReadFile(Golden / "stdout"));
  EXPECT_EQ(o.Err, fixture::ReadFile(Golden / "stderr"));
  EXPECT_EQ(o.Status, std::stoi(fixture::ReadFile(Golden / "status")));
}

TEST(CommandLine, OptionTextThatCannotBeWritten) {
  // A usage text lost on a full disk or a closed descriptor is a failure,
  // reported like a listing that cannot be written.
  const struct {
    Stream Where;
    const char *Reason;
  } Cases[] = {{Stream::Full, "No space left on device"}, {Stream::Closed, "Bad file descriptor"}};
  for (const char *Option : {"--help", "--version"})
    for (const auto &c : Cases) {
      const Outcome o = RunDoorstep({Option}, c.Where);
      EXPECT_EQ(o.Err, std::string("doorstep: cannot write the listing: ") + c.Reason + "\n")
          << Option << " " << c.Reason;
      EXPECT_EQ(o.Status, 1) << Option << " " << c.Reason;
    }
}

} // namespace
