// Files from old archives, half transferred, mislabelled or damaged: each one
// gets one clear answer (a listing, or a message and status 1) at once, and a
// run cut short leaves nothing behind for the next run in the same process.
//
// The damaged DoorsOS tables are in doorsos_damaged_test.cpp and the first
// unusable variable files in run_sequence_test.cpp; this file adds the files
// that cannot be read at all, the DoorsOS cases those tables leave out, info
// files that are not text, and what the fuzzer found.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/doorstep.h"
#include "fixture.h"
#include "listing.h"
#include "run.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOORSTEP_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DOORSTEP_TEST_ASAN 1
#endif
#ifdef DOORSTEP_TEST_ASAN
// From the AddressSanitizer runtime: the bytes its allocator has handed out.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace fixture;

namespace {

const std::string Gone = "Error on file openning.\n";
const std::string NotDoors = "Error : not a DoorsOS file.\n";
const std::string StartBlockPastEnd = "Error : DoorsOS start block runs past the end of the file.\n";
const std::string TablesPastEnd = "Error : DoorsOS tables run past the end of the file.\n";
const std::string NotWord = "Erreur : RAM call should be WORD.\n";
const std::string LeftOver = "There might have been at least one error.\n";

const std::string &HeaderTexts = SmallProgramHeader;
const std::string SmallListing = HeaderTexts + LabelLine("_main", 0x32) +
                                 CodeLine("moveq.l", "#$1,d0", 0x32, {0x7001}) +
                                 CodeLine("rts", "", 0x34, {0x4E75}) + "\tend\n";
// The same with the info file's entry point at the rts.
const std::string SmallListingEntryAt34 =
    HeaderTexts + LabelLine("_main", 0x32) + CodeLine("moveq.l", "#$1,d0", 0x32, {0x7001}) +
    LabelLine("L000", 0x34) + CodeLine("rts", "", 0x34, {0x4E75}) + "\tend\n";
const std::string EntryAt34Err = "Got from .nfo : EntryPoint at $0034\n" + SortLines({4, 2, 1, 0});

// A fresh folder, removed with everything in it at the end of the scope.
struct Scratch {
  std::filesystem::path Path = TempDir();
  ~Scratch() { std::filesystem::remove_all(Path); }
  operator const std::filesystem::path &() const { return Path; }
  std::filesystem::path operator/(const char *Name) const { return Path / Name; }
  std::string string() const { return Path.string(); }
};

struct Case {
  const char *What;
  std::string Out, Err;
  int Status;
};

void ExpectQuick(const Case &c, const std::vector<std::string> &Args) {
  SCOPED_TRACE(c.What);
  const auto Start = std::chrono::steady_clock::now();
  const Outcome o = RunDoorstep(Args);
  const auto Took = std::chrono::steady_clock::now() - Start;
  EXPECT_EQ(o.Out, c.Out);
  EXPECT_EQ(o.Err, c.Err);
  EXPECT_EQ(o.Status, c.Status);
  EXPECT_LT(Took, std::chrono::seconds(1));
}

// Runs doorstep in this process, as a harness does: the exit of a failed run
// is taken by a hook that throws, and ResetRun() clears the way for the next.
struct RunExit {
  int Status;
};
[[noreturn]] void ThrowExit(int Status) { throw RunExit{Status}; }

int RunHere(const std::vector<std::string> &Args) {
  std::vector<std::string> Copy{"doorstep"};
  Copy.insert(Copy.end(), Args.begin(), Args.end());
  std::vector<char *> Argv;
  for (auto &a : Copy)
    Argv.push_back(a.data());
  Argv.push_back(nullptr);
  ExitHook = ThrowExit;
  int Status;
  try {
    Status = ::RunDoorstep(static_cast<int>(Copy.size()), Argv.data());
  } catch (const RunExit &Exit) {
    Status = Exit.Status;
  }
  Out.Flush();
  Err.Flush();
  ResetRun();
  ExitHook = nullptr;
  return Status;
}

Outcome RunHereCaptured(const std::vector<std::string> &Args) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Outcome o;
  o.Status = RunHere(Args);
  o.Out = testing::internal::GetCapturedStdout();
  o.Err = testing::internal::GetCapturedStderr();
  return o;
}

std::size_t HeapInUse() {
#ifdef DOORSTEP_TEST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

std::size_t OpenFiles() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

} // namespace

TEST(Hardening, VariableFilesThatCannotBeRead) {
  const Scratch Dir;
  const auto Info = Dir / "prog.nfo";
  WriteText(Info, "EntryPoint =34\n");
  const Bytes Good = SmallProgram().VarFile();
  Bytes LongLength = Bytes(Good.begin(), Good.begin() + 88 + 20);
  LongLength[86] = LongLength[87] = 0xFF;
  WriteFile(Dir / "empty.89z", {});
  WriteFile(Dir / "name.89z", Bytes(Good.begin(), Good.begin() + 70));
  WriteFile(Dir / "long.89z", LongLength);
  WriteFile(Dir / "tag.89z", VarFile("tag", {0xF3}));

  const struct {
    Case c;
    std::filesystem::path File;
  } Cases[] = {
      {{"no such file", Gone, "", 1}, Dir / "missing.89z"},
      {{"a folder", Gone, "", 1}, Dir.Path},
      {{"an empty file", Gone, "", 1}, Dir / "empty.89z"},
      {{"a file that ends inside the variable name", Gone, "", 1}, Dir / "name.89z"},
      {{"length word 0xFFFF over 20 data bytes", Gone, "", 1}, Dir / "long.89z"},
      // One data byte, the tag: loaded, then too short for the signature.
      {{"the tag alone", NotDoors, "Got from .nfo : EntryPoint at $0034\n", 1},
       Dir / "tag.89z"},
  };
  for (const auto &c : Cases)
    ExpectQuick(c.c, {c.File.string(), Info.string()});
}

TEST(Hardening, VariableFileWithoutReadPermission) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root reads every file";
  const Scratch Dir;
  WriteFile(Dir / "prog.89z", SmallProgram().VarFile());
  ASSERT_EQ(chmod((Dir / "prog.89z").c_str(), 0), 0);
  ExpectQuick({"no read permission", Gone, "", 1}, {(Dir / "prog.89z").string()});
}

TEST(Hardening, DoorsosFilesOutsideTheDamagedTables) {
  // "dinf" in the first four bytes with main at 4: a DB92 block would start
  // before the data, so there is none; the branch word ("nf") then points
  // the StartBlock far past the data.
  Blob DinfFirst;
  DinfFirst.Str("dinf", false).Str("68kP", false);
  DinfFirst.Words({0, 0, 4, 0, 0, 0, 0, 0, 0, 0});     // 8 to 27: main at 4, no tables
  DinfFirst.Words({0, 0, 0}).Fill(16).Words({0}).B(0xF3); // no calls, no relocation

  // main named past the data: nothing to trace, the body is data and the
  // label comes after it.
  Bytes MainOutside = SmallProgram().Data();
  PutWord(MainOutside, 12, 0x7000);

  // A ROM call stored past the data: never met, so it is left over.
  Program RomOutside = SmallProgram();
  RomOutside.RomCalls = CallTable{{{0x2A, {0x7000}}}};

  const struct {
    Case c;
    Bytes Data;
  } Cases[] = {
      {{"dinf before offset 8", StartBlockPastEnd, "", 1}, DinfFirst.Data},
      {{"main past the data",
        HeaderTexts + ByteLine(0x70, 0x32) + ByteLine(0x01, 0x33) + ByteLine(0x4E, 0x34) +
            ByteLine(0x75, 0x35) + LabelLine("_main", 0x7000) + "\tend\n",
        SortLines({5, 4, 0}), 0},
       MainOutside},
      {{"ROM call stored past the data",
        HeaderTexts + LabelLine("_main", 0x3A) + CodeLine("moveq.l", "#$1,d0", 0x3A, {0x7001}) +
            CodeLine("rts", "", 0x3C, {0x4E75}) + "\tend\n",
        SortLines({3, 0}) + LeftOver, 0},
       RomOutside.Data()},
  };
  for (const auto &c : Cases) {
    const Scratch Dir;
    WriteFile(Dir / "prog.89z", VarFile("test", c.Data));
    ExpectQuick(c.c, {(Dir / "prog.89z").string(), (Dir / "prog.nfo").string()});
  }
}

TEST(Hardening, InfoFilesThatAreNotText) {
  std::string Garbage;
  for (int Round = 0; Round < 4; ++Round)
    for (int b = 0; b < 256; ++b)
      Garbage += static_cast<char>(b);
  const std::size_t Mega = std::size_t(4) << 20;

  const struct {
    Case c;
    std::string Info;
  } Cases[] = {
      {{"every byte value", SmallListing, SortLines({3, 0}), 0}, Garbage},
      // The word holds a NUL: it is not EntryPoint; the next record still counts.
      {{"a NUL inside a key word",
        HeaderTexts + LabelLine("_main", 0x32) + CodeLine("moveq.l", "#$1,d0", 0x32, {0x7001}) +
            LabelLine("L000", 0x34) + ByteLine(0x4E, 0x34) + ByteLine(0x75, 0x35) + "\tend\n",
        "Got from .nfo : StopPoint at $0034\n" + SortLines({5, 2, 0}), 0},
       std::string("EntryPoint\0x =34\n", 17) + "StopPoint =34\n"},
      {{"a word of 4 MiB before a record", SmallListingEntryAt34, EntryAt34Err, 0},
       std::string(Mega, 'x') + "\nEntryPoint =34\n"},
      {{"4 MiB of blanks before a record", SmallListingEntryAt34, EntryAt34Err, 0},
       std::string(Mega, ' ') + "EntryPoint =34\n"},
      {{"a number after 4 MiB of zeros", SmallListingEntryAt34, EntryAt34Err, 0},
       "EntryPoint =" + std::string(Mega, '0') + "34\n"},
      {{"a line of 4 MiB without a line end", SmallListing, SortLines({3, 0}), 0},
       std::string(Mega, 'E')},
  };
  for (const auto &c : Cases) {
    const Scratch Dir;
    WriteFile(Dir / "prog.89z", SmallProgram().VarFile());
    WriteText(Dir / "prog.nfo", c.Info);
    ExpectQuick(c.c, {(Dir / "prog.89z").string(), (Dir / "prog.nfo").string()});
  }

  // A folder in the place of the info file: no keys, like a missing one.
  const Scratch Dir;
  WriteFile(Dir / "prog.89z", SmallProgram().VarFile());
  ExpectQuick({"a folder as the info file", SmallListing, SortLines({3, 0}), 0},
              {(Dir / "prog.89z").string(), Dir.string()});
}

// An opcode that no row matches, right after an instruction that showed a
// stored reference by name: that reference left the list with its
// instruction and must not be taken out again (it was freed twice, which
// broke the list for the references still in it).
TEST(Hardening, IllegalWordAfterANamedReference) {
  Program p;
  p.Main("main");
  p.RomCalls = CallTable{{{0x2A, {Ref("main", 2), "data"}}}};
  // jsr _ROM_CALL_02A at 0x3C, a word no row matches, rts; then the same
  // ROM call stored as data.
  p.body.Label("main").Words({0x4EB9, 0, 0, 0xFFFF, 0x4E75}).Label("data").L(0);
  ASSERT_EQ(p.Offset("main"), 0x3C);
  auto o = RunOn(p.VarFile());
  EXPECT_EQ(o.Out, HeaderTexts + LabelLine("_main", 0x3C) +
                       CodeLine("jsr", "_ROM_CALL_02A", 0x3C, {0x4EB9, 0, 0}) +
                       CodeLine("dc.w", "$FFFF\t; Illegal", 0x42, {0xFFFF}) +
                       CodeLine("rts", "", 0x44, {0x4E75}) +
                       DataLine("dc.l", "_ROM_CALL_02A", 0x46) + "\tend\n");
  EXPECT_EQ(o.Err, SortLines({5, 0}));
  EXPECT_EQ(o.Status, 0);
}

// Runs in one process: whatever way a run ends, the next one holds nothing
// more (no memory, no open file) and prints what a fresh process prints.
TEST(Hardening, RunsInOneProcessLeaveNothingBehind) {
  const Scratch Dir;
  // The data length word is 0: the allocator's failure path, inside the load.
  WriteFile(Dir / "empty.89z", VarFile("empty", {}));
  // Stored references read, then the relocation table runs past the data.
  Program Cut;
  Cut.RomCalls = CallTable{{{0x10, {0x40, 0x44}}}};
  Bytes CutData = Cut.Data();
  CutData.resize(40);
  CutData.push_back(0xF3);
  WriteFile(Dir / "cut.89z", VarFile("cut", CutData));
  // A longword ROM call under a word operand: the decoder stops the run.
  Program Word;
  Word.Main("main");
  Word.RomCalls = CallTable{{{0x2A, {Ref("main", 2)}}}};
  Word.body.Label("main").Words({0x3038, 0, 0x4E75}); // move.w _ROM_CALL_02A,d0
  WriteFile(Dir / "word.89z", Word.VarFile());
  WriteFile(Dir / "good.89z", SmallProgram().VarFile());
  WriteText(Dir / "keys.nfo", "EntryPoint =34\nStopPoint =36\nFindStrings =1\nDumpSymbols =1\n");
  WriteText(Dir / "entry.nfo", "EntryPoint =34\n");

  const std::vector<std::vector<std::string>> Runs = {
      {(Dir / "empty.89z").string(), (Dir / "keys.nfo").string()},
      {(Dir / "cut.89z").string(), (Dir / "keys.nfo").string()},
      {(Dir / "word.89z").string()},
      {(Dir / "good.89z").string(), (Dir / "keys.nfo").string()},
      {(Dir / "missing.89z").string()},
  };
  const std::vector<std::string> Clean = {(Dir / "good.89z").string(),
                                          (Dir / "entry.nfo").string()};
  const Outcome Fresh = fixture::RunDoorstep(Clean);
  ASSERT_EQ(Fresh.Out, SmallListingEntryAt34);

  // Each damaged run, then the clean one: it prints as in a fresh process.
  const int Expected[] = {1, 1, 1, 0, 1};
  for (std::size_t i = 0; i < Runs.size(); ++i) {
    SCOPED_TRACE(Runs[i][0]);
    EXPECT_EQ(RunHereCaptured(Runs[i]).Status, Expected[i]);
    const Outcome Next = RunHereCaptured(Clean);
    EXPECT_EQ(Next.Out, Fresh.Out);
    EXPECT_EQ(Next.Err, Fresh.Err);
    EXPECT_EQ(Next.Status, 0);
  }

  // Many rounds hold no more memory and no more open files than a few: the
  // smallest leak, one record of a load, would hold 4 KiB after 128 rounds,
  // while the heap's own caches account for a few hundred bytes at most.
  Out.Flush();
  Err.Flush();
  const int SavedOut = dup(1), SavedErr = dup(2);
  std::FILE *Null = std::fopen("/dev/null", "w");
  ASSERT_NE(Null, nullptr);
  dup2(fileno(Null), 1);
  dup2(fileno(Null), 2);
  // The first rounds settle the allocator's caches of freed blocks.
  for (int Round = 0; Round < 8; ++Round)
    for (const auto &Args : Runs)
      RunHere(Args);
  const std::size_t Heap = HeapInUse();
  const std::size_t Files = OpenFiles();
  for (int Round = 0; Round < 128; ++Round)
    for (const auto &Args : Runs)
      RunHere(Args);
  const std::size_t HeapAfter = HeapInUse();
  const std::size_t FilesAfter = OpenFiles();
  Out.Flush();
  Err.Flush();
  dup2(SavedOut, 1);
  dup2(SavedErr, 2);
  close(SavedOut);
  close(SavedErr);
  std::fclose(Null);
  EXPECT_EQ(FilesAfter, Files);
  EXPECT_LT(HeapAfter, Heap + 1024) << "held after 128 rounds: " << HeapAfter - Heap << " bytes";
}
