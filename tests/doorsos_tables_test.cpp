// The reference tables of a DoorsOS program: library imports, ROM calls, RAM
// calls and relocations, each reference listed by name in the data.
//
// The bodies here are data only (no main or exit routine), so every stored
// reference shows as a dc.l or dc.w line of its name. Offsets are worked out
// by hand from the layout: the 28-byte header, 10 bytes per library name, the
// tables, the 16-byte StartBlock, then the body.
#include <gtest/gtest.h>

#include "fixture.h"
#include "listing.h"
#include "run.h"

using namespace fixture;

namespace {

Program DataProgram() {
  Program p;
  p.CalcFlags = 0;
  return p;
}

} // namespace

TEST(DoorsosImports, NameEachReferenceAfterItsLibraryAndFunction) {
  Program p = DataProgram();
  p.Libraries = {
      // Count word 1: two functions, the second without any reference.
      {"mylib", {{5, {"a", "b"}}, {7, {}}}},
      // Count word 0xFFFF: no function, the next library's count follows.
      {"gfx", {}, 0xFFFF},
      // A slot filled to its end without a NUL; count word 0: one function.
      {"longername", {{0x12, {"c"}}}},
  };
  p.body.Label("a").L(0).Label("b").L(0).Label("c").L(0);
  // Names 28..57, import table 58..81, ROM, RAM and relocation words 82..87.
  ASSERT_EQ(p.Offset("a"), 0x68);

  auto o = RunOn(p.VarFile());
  EXPECT_EQ(o.Out, Listing({}, DataLine("dc.l", "mylib@0005", 0x68) +
                                   DataLine("dc.l", "mylib@0005", 0x6C) +
                                   DataLine("dc.l", "longername@0012", 0x70)));
  EXPECT_EQ(o.Err, SortLines({3, 0}));
  EXPECT_EQ(o.Status, 0);
}

TEST(DoorsosCalls, RomAndRamCallsGetTheirNumbersAndRamWordsStayWords) {
  Program p = DataProgram();
  p.RomCalls = CallTable{{{0x2A, {"r1"}}, {0x1234, {"r2", "r3"}}}};
  // Bit 15: the references are words; bit 14 means nothing to the listing.
  p.RamCalls = CallTable{{{0x8005, {"w1"}}, {0x4005, {"l1"}}, {0xC006, {"w2"}}}};
  p.body.Label("r1").L(0).Label("r2").L(0).Label("r3").L(0);
  p.body.Label("w1").W(0).Label("l1").L(0).Label("w2").W(0);
  ASSERT_EQ(p.Offset("r1"), 0x56);

  auto o = RunOn(p.VarFile());
  EXPECT_EQ(o.Out, Listing({}, DataLine("dc.l", "_ROM_CALL_02A", 0x56) +
                                   DataLine("dc.l", "_ROM_CALL_1234", 0x5A) +
                                   DataLine("dc.l", "_ROM_CALL_1234", 0x5E) +
                                   DataLine("dc.w", "_RAM_CALL_005", 0x62) +
                                   DataLine("dc.l", "_RAM_CALL_005", 0x64) +
                                   DataLine("dc.w", "_RAM_CALL_006", 0x68)));
  EXPECT_EQ(o.Err, SortLines({6, 0}));
  EXPECT_EQ(o.Status, 0);
}

// Presence and count words decide where the next table starts: the RAM-call
// reference x (a word) and the ROM-call reference y show that each table was
// found where it stands.
TEST(DoorsosCalls, PresenceAndCountWords) {
  struct Case {
    const char *What;
    std::optional<CallTable> Rom, Ram;
    std::string Body;
    unsigned Lines;
  };
  const CallTable RamX{{{0x8010, {"x"}}}};
  const CallTable RomY{{{0x20, {"y"}}}};
  const Case Cases[] = {
      {"ROM-call presence word 0: only that word", std::nullopt, RamX,
       DataLine("dc.w", "_RAM_CALL_010", 0x3A) + ByteLines(0, 0x3C, 4) + ByteLine(0x11, 0x40), 6},
      {"ROM-call count 0xFFFF: no call", CallTable{{}, 0xFFFF}, RamX,
       DataLine("dc.w", "_RAM_CALL_010", 0x3C) + ByteLines(0, 0x3E, 4) + ByteLine(0x11, 0x42), 6},
      {"ROM-call count 0: one call", RomY, RamX,
       DataLine("dc.w", "_RAM_CALL_010", 0x42) + DataLine("dc.l", "_ROM_CALL_020", 0x44) +
           ByteLine(0x11, 0x48),
       3},
      {"RAM-call count 0xFFFF: no call", RomY, CallTable{{}, 0xFFFF},
       ByteLines(0, 0x3C, 2) + DataLine("dc.l", "_ROM_CALL_020", 0x3E) + ByteLine(0x11, 0x42), 4},
  };
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.What);
    Program p = DataProgram();
    p.RomCalls = c.Rom;
    p.RamCalls = c.Ram;
    p.body.Label("x").W(0).Label("y").L(0).B(0x11);
    auto o = RunOn(p.VarFile());
    EXPECT_EQ(o.Out, Listing({}, c.Body));
    EXPECT_EQ(o.Err, SortLines({c.Lines, 0}));
    EXPECT_EQ(o.Status, 0);
  }
}

// Relocated longwords show the label of their target: a shared label for two
// relocations to one place, the label already there (here _comment), a new
// generated label numbered after the info file's (L000 belongs to the stop
// point), and a label at offset 0 for a target word of 0.
TEST(DoorsosRelocations, TargetsGetTheirLabels) {
  Program p = DataProgram();
  p.Comment = Ref("text");
  p.Relocs = {"p1", "p2", "p3", "p4"};
  p.body.Label("p1").LRef("t").Label("p2").LRef("t").Label("p3").LRef("text");
  p.body.Label("p4").LRef(0);
  p.body.Label("t").B(0x11).Label("s").B(0x22).Label("text").Str("hi");
  ASSERT_EQ(p.Offset("p1"), 0x3A);
  ASSERT_EQ(p.Offset("s"), 0x4B);

  auto o = RunOn(p.VarFile(), "StopPoint =4B\n");
  EXPECT_EQ(o.Out,
            Listing({},
                    LabelLine("L002", 0x00) + DataLine("dc.l", "L001", 0x3A) +
                        DataLine("dc.l", "L001", 0x3E) + DataLine("dc.l", "_comment", 0x42) +
                        DataLine("dc.l", "L002", 0x46) + LabelLine("L001", 0x4A) +
                        ByteLine(0x11, 0x4A) + LabelLine("L000", 0x4B) + ByteLine(0x22, 0x4B) +
                        LabelLine("_comment", 0x4C) + ByteLine('h', 0x4C) + ByteLine('i', 0x4D) +
                        ByteLine(0, 0x4E),
                    {}, "\txdef _comment\n"));
  EXPECT_EQ(o.Err, "Got from .nfo : StopPoint at $004B\n" + SortLines({13, 8, 7, 5, 0}));
  EXPECT_EQ(o.Status, 0);
}
