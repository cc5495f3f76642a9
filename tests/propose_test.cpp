// doorstep --propose on files it cannot list and on its command line: the
// proposal is the given records (and what the evidence adds), the status 1
// with one message when the program is not listed, and never a crash, on
// damaged tables and on every byte of a small program damaged in turn.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "fixture.h"
#include "listing.h"
#include "run.h"

using namespace fixture;

namespace {

const std::string Given = "FindStrings =1\n";

std::string NotListed(const std::string &Message) {
  return "doorstep: the program is not listed with these records (" + Message +
         "); the rest is left to you\n";
}

// doorstep --propose on the variable file Data, with Given as the info file.
Outcome Propose(const Bytes &Data, const std::string &Info = Given) {
  const std::filesystem::path Dir = TempDir();
  WriteFile(Dir / "prog.89z", Data);
  WriteText(Dir / "prog.nfo", Info);
  return RunDoorstep({"--propose", (Dir / "prog.89z").string(), (Dir / "prog.nfo").string()});
}

// A main routine that calls a routine looping for ever; behind the call a
// move.w #imm,d0 whose immediate is a longword RAM-call reference, which
// stops a run: the proposal's trials come back from that stop.
Program RamStop() {
  Program p;
  p.Main("main");
  p.RamCalls = CallTable{{{0x0010, {"ramref"}}}};
  p.body.Label("main").W(0x6100).WDisp("loop"); // bsr.w loop
  p.body.W(0x303C).Label("ramref").L(0);        // move.w #ramref,d0
  p.body.W(0x4E75);
  p.body.Label("loop").W(0x60FE); // bra.s loop
  return p;
}

} // namespace

TEST(ProposeDamaged, TablesThatStopTheRunGiveTheRecordsAndTheMessage) {
  struct Case {
    const char *What;
    Bytes Data;
    std::string Message;
  };
  const std::string TablesPastEnd = "Error : DoorsOS tables run past the end of the file.";
  const std::string ReferenceOutside = "Error : DoorsOS tables name a reference outside the file.";
  const std::size_t FullSize = OneOfEachTable().Data().size();
  const Case Cases[] = {
      {"library names", CutData(OneOfEachTable().Data(), 30), TablesPastEnd},
      {"library count 0xFFFF", OneOfEachTableWith(26, 0xFFFF), TablesPastEnd},
      {"ROM-call count 0xFFFE", OneOfEachTableWith(48, 0xFFFE), TablesPastEnd},
      {"BSS references", CutData(OneOfEachTable().Data(), 76), TablesPastEnd},
      {"export count 0xFFFF", OneOfEachTableWith(78, 0xFFFF), TablesPastEnd},
      {"relocation at 0xFFFE", OneOfEachTableWith(66, 0xFFFE), ReferenceOutside},
      {"relocation whose low word ends past the data", OneOfEachTableWith(66, FullSize - 3),
       ReferenceOutside},
      {"no signature", Blob().Words({0x6000, 0x0010}).Str("68kX", false).Fill(30).B(0xF3).Data,
       "Error : not a DoorsOS file."},
      {"data that does not end with the tag", Bytes{0x60, 0x00, 0x00, 0x10, 0x36},
       "Error on file openning."},
  };
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.What);
    const auto Start = std::chrono::steady_clock::now();
    const Outcome o = Propose(VarFile("test", c.Data));
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(1));
    EXPECT_EQ(o.Out, Given);
    EXPECT_EQ(o.Err, NotListed(c.Message));
    EXPECT_EQ(o.Status, 1);
  }
}

TEST(ProposeDamaged, NoDataAtAllIsNotListed) {
  // The length word 0: the allocator's failure path, inside the load.
  const Outcome o = Propose(VarFile("empty", {}));
  EXPECT_EQ(o.Out, Given);
  EXPECT_EQ(o.Status, 1);
  EXPECT_NE(o.Err.find("; the rest is left to you\n"), std::string::npos) << o.Err;
}

// Every byte of two small programs damaged in turn (complemented), and the
// data cut after every byte: each run ends with a proposal that starts with
// the given records, status 0, or status 1 and the one closing message.
TEST(ProposeDamaged, EveryDamagedByteEndsWithAProposal) {
  for (const Bytes &Original : {OneOfEachTable().Data(), RamStop().Data()}) {
    for (std::size_t i = 0; i < Original.size(); ++i) {
      for (const bool Cutting : {false, true}) {
        SCOPED_TRACE(std::to_string(i) + (Cutting ? " cut" : " complemented"));
        Bytes d = Original;
        if (Cutting)
          d = CutData(d, i);
        else
          d[i] = static_cast<std::uint8_t>(~d[i]);
        const Outcome o = Propose(VarFile("test", d));
        ASSERT_TRUE(o.Status == 0 || o.Status == 1) << o.Status;
        EXPECT_EQ(o.Out.compare(0, Given.size(), Given), 0) << o.Out;
        if (o.Status == 1) {
          const std::string End = "; the rest is left to you\n";
          ASSERT_GE(o.Err.size(), End.size());
          EXPECT_EQ(o.Err.compare(o.Err.size() - End.size(), End.size(), End), 0) << o.Err;
        }
      }
    }
  }
}

TEST(Propose, ARunThatStopsOnAWordReferenceGetsItsStopPoint) {
  const Program p = RamStop();
  const Outcome Plain = RunOn(p.VarFile());
  ASSERT_EQ(Plain.Status, 1);
  const Outcome o = Propose(p.VarFile(), "");
  // main at $3A (the header and the RAM-call table before it): bsr.w at
  // $3A, move.w at $3E, rts at $44, loop at $46.
  ASSERT_EQ(p.Offset("main"), 0x3Au);
  EXPECT_EQ(o.Out, "StopPoint =3E\n");
  EXPECT_EQ(o.Err, "StopPoint =3E: the call at $003A goes to the routine at $0046, which never "
                   "returns; the trace ran on from here into a stored longword reference read "
                   "as a word\n");
  EXPECT_EQ(o.Status, 0);
  const Outcome Listed = RunOn(p.VarFile(), o.Out);
  EXPECT_EQ(Listed.Status, 0);
}

TEST(Propose, CommandLine) {
  const std::filesystem::path Dir = TempDir();
  WriteFile(Dir / "prog.89z", SmallProgram().VarFile());
  struct Case {
    std::vector<std::string> Args;
    std::string Out, Err;
    int Status;
  };
  const std::string Usage = "Usage: doorstep --propose VARFILE [INFOFILE]\n";
  const std::string Prog = (Dir / "prog.89z").string(), Missing = (Dir / "absent.nfo").string();
  const Case Cases[] = {
      {{"--propose"}, "", Usage, 2},
      {{"--propose", Prog, Prog, Prog}, "", Usage, 2},
      {{"--propose", Prog, Missing}, "", "doorstep: " + Missing + ": No such file or directory\n", 1},
      {{"--propose", (Dir / "absent.89z").string()}, "", NotListed("Error on file openning."), 1},
  };
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.Args.size());
    const Outcome o = RunDoorstep(c.Args);
    EXPECT_EQ(o.Out, c.Out);
    EXPECT_EQ(o.Err, c.Err);
    EXPECT_EQ(o.Status, c.Status);
  }
}

// The given records stay first and unchanged, a last line without its
// newline gets one, and carriage returns are line ends.
TEST(Propose, GivenRecordsStayFirst) {
  const Bytes Data = SmallProgram().VarFile();
  struct Case {
    std::string Given, Out;
  };
  const Case Cases[] = {
      {"", ""},
      {"FindStrings =1", "FindStrings =1\n"},
      {"DumpSymbols =1\r\nFindStrings =1\r\n", "DumpSymbols =1\nFindStrings =1\n"},
      {"# a note\nUnknown =5\n", "# a note\nUnknown =5\n"},
  };
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.Given);
    const Outcome o = Propose(Data, c.Given);
    EXPECT_EQ(o.Out, c.Out);
    EXPECT_EQ(o.Err, "");
    EXPECT_EQ(o.Status, 0);
  }
}
