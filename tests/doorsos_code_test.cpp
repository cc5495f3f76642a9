// The reader's names where they meet disassembled code: references inside
// instructions, relocation targets at main, DB92 names at main and the
// exports of a library, which are traced as entry points.
#include <gtest/gtest.h>

#include "fixture.h"
#include "listing.h"
#include "run.h"

using namespace fixture;

// A ROM call and a relocation as absolute long operands of jsr, a word RAM
// call as an absolute short operand; the relocation's target is traced.
TEST(DoorsosCode, ReferencesInInstructionsShowByName) {
  Program p;
  p.CalcFlags = 0;
  p.Main("main");
  p.RomCalls = CallTable{{{0x2A, {Ref("main", 2)}}}};
  p.RamCalls = CallTable{{{0x8005, {Ref("main", 8)}}}};
  p.Relocs = {Ref("main", 12)};
  p.body.Label("main").Words({0x4EB9, 0, 0}); // jsr ROM call 0x2A
  p.body.Words({0x3038, 0});                   // move.w RAM call 5,d0
  p.body.W(0x4EB9).LRef("sub");                // jsr sub
  p.body.W(0x4E75).Label("sub").W(0x4E75);
  ASSERT_EQ(p.Offset("main"), 0x44);

  auto o = RunOn(p.VarFile());
  EXPECT_EQ(o.Out, Listing({},
                           LabelLine("_main", 0x44) +
                               CodeLine("jsr", "_ROM_CALL_02A", 0x44, {0x4EB9, 0, 0}) +
                               CodeLine("move.w", "_RAM_CALL_005,d0", 0x4A, {0x3038, 0}) +
                               CodeLine("jsr", "L000", 0x4E, {0x4EB9, 0, 0x56}) +
                               CodeLine("rts", "", 0x54, {0x4E75}) + LabelLine("L000", 0x56) +
                               CodeLine("rts", "", 0x56, {0x4E75}),
                           {}, "\txdef _main\n"));
  EXPECT_EQ(o.Err, SortLines({7, 4, 0}));
  EXPECT_EQ(o.Status, 0);
}

// A relocation to main names it _main, or the DB92 name that replaced _main
// there (the entry point and the xdef line stay).
TEST(DoorsosCode, RelocationToMainAndDb92NameAtMain) {
  Program Plain;
  Plain.CalcFlags = 0;
  Plain.Main("main");
  Plain.Relocs = {"r"};
  Plain.body.Label("r").LRef("main").Label("main").W(0x4E75);
  ASSERT_EQ(Plain.Offset("main"), 0x38);
  auto o = RunOn(Plain.VarFile());
  EXPECT_EQ(o.Out, Listing({},
                           DataLine("dc.l", "_main", 0x34) + LabelLine("_main", 0x38) +
                               CodeLine("rts", "", 0x38, {0x4E75}),
                           {}, "\txdef _main\n"));
  // The traced line comes before the data line in the list to sort.
  EXPECT_EQ(o.Err, SortLines({3, 1, 1, 0}));
  EXPECT_EQ(o.Status, 0);

  Program Named = Plain;
  Named.body = Blob();
  Named.body.Label("r").LRef("main");
  Named.Dinf(std::vector<Db92Name>{{"start", "main"}}, std::nullopt);
  Named.body.Label("main").W(0x4E75);
  ASSERT_EQ(Named.Offset("main"), 0x4B);
  o = RunOn(Named.VarFile());
  EXPECT_EQ(o.Out, Listing({"\tinclude\tsymb.inc"},
                           DataLine("dc.l", "start", 0x34) +
                               TextLines({"\tdbl_begin", "\t dbl_add start"}) + // 0x38
                               TextLines({"\tdbl_end", "\tdb92_symbols"}) +      // 0x41, 0x4B
                               LabelLine("start", 0x4B) + CodeLine("rts", "", 0x4B, {0x4E75}),
                           {}, "\txdef _main\n"));
  EXPECT_EQ(o.Err, "Reading DB92 symbolic information.\n" + SortLines({8, 2, 2, 2, 1, 1, 1, 0}));
  EXPECT_EQ(o.Status, 0);
}

// A library's exports are named after its variable name, declared with xdef
// and traced as code.
TEST(DoorsosCode, LibraryExportsAreNamedAfterTheVariable) {
  Program p;
  p.CalcFlags = 0;
  p.Library();
  p.VarName = "mylib";
  p.Exports = std::vector<Ref>{"f0", "f1"};
  p.body.Label("f0").W(0x4E75).Label("f1").W(0x4E75);
  ASSERT_EQ(p.Offset("f0"), 0x52);

  auto o = RunOn(p.VarFile());
  EXPECT_EQ(o.Out, Listing({"\txdef\tmylib@0000", "\txdef\tmylib@0001"},
                           LabelLine("mylib@0000", 0x52) + CodeLine("rts", "", 0x52, {0x4E75}) +
                               LabelLine("mylib@0001", 0x54) + CodeLine("rts", "", 0x54, {0x4E75}),
                           {}, "\txdef _library\n_library:\n"));
  EXPECT_EQ(o.Err, SortLines({4, 1, 0}));
  EXPECT_EQ(o.Status, 0);
}
