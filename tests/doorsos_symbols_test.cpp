// BSS references and the BSS area at the end of the listing, and the DB92
// debugger names with their macro lines.
//
// A DB92 block stands right before the main routine, so these programs have
// one; a stop point at main keeps main's bytes as data, which lists them the
// same way whether or not the code is disassembled. The stop point's label
// L000 is the first label at main.
#include <gtest/gtest.h>

#include "fixture.h"
#include "listing.h"
#include "run.h"

using namespace fixture;

// The BSS area: one label per BSS offset used, ds.b lines for the space
// between them, from the start of the area to its size. Tables: presence
// words 0 and an empty relocation list up to 34, BssSize, the references;
// the body (after the 16-byte StartBlock) holds the referring longwords, then
// one byte 0x11.
TEST(DoorsosBss, AreaIsWrittenBackWithOneLabelPerOffset) {
  struct Case {
    const char *What;
    std::uint32_t BssSize;
    std::vector<std::uint16_t> Offsets;
    std::string Body;
    std::vector<std::string> Area;
    std::vector<unsigned> TmpSort, FinalSort;
  };
  const Case Cases[] = {
      {"offsets in any order, one used twice", 32, {0x10, 0x10, 0},
       DataLine("dc.l", "BSS0010", 0x3E) + DataLine("dc.l", "BSS0010", 0x42) +
           DataLine("dc.l", "BSS0000", 0x46) + ByteLine(0x11, 0x4A),
       {"\tBSS", "\tds.b\t0", "BSS0000", "\tds.b\t16", "BSS0010", "\tds.b\t16"},
       {1, 0}, {5, 5, 5, 5, 5, 5, 4, 0}},
      {"space before the first offset", 0x30, {0x20, 0x08},
       DataLine("dc.l", "BSS0020", 0x3C) + DataLine("dc.l", "BSS0008", 0x40) + ByteLine(0x11, 0x44),
       {"\tBSS", "\tds.b\t8", "BSS0008", "\tds.b\t24", "BSS0020", "\tds.b\t16"},
       {1, 0}, {4, 4, 4, 4, 4, 4, 3, 0}},
      {"BssSize below the last offset", 0x10, {0x40},
       DataLine("dc.l", "BSS0040", 0x3A) + ByteLine(0x11, 0x3E),
       {"\tBSS", "\tds.b\t64", "BSS0040", "\tds.b\t0"},
       {0}, {3, 3, 3, 3, 2, 0}},
      {"BssSize beyond 16 bits", 0x12000, {0x9000},
       DataLine("dc.l", "BSS9000", 0x3A) + ByteLine(0x11, 0x3E),
       {"\tBSS", "\tds.b\t36864", "BSS9000", "\tds.b\t36864"},
       {0}, {3, 3, 3, 3, 2, 0}},
      {"no reference", 0x100, {}, ByteLine(0x11, 0x38), {"\tBSS"}, {0}, {2, 1, 0}},
  };
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.What);
    Program p;
    p.CalcFlags = 0;
    p.Bss = BssTable{c.BssSize, {}};
    for (std::size_t i = 0; i < c.Offsets.size(); ++i) {
      const std::string Name = "b" + std::to_string(i);
      p.Bss->Refs.push_back(Name);
      p.body.Label(Name).LRef(c.Offsets[i]);
    }
    p.body.B(0x11);
    auto o = RunOn(p.VarFile());
    EXPECT_EQ(o.Out, Listing({}, c.Body, c.Area));
    EXPECT_EQ(o.Err, SortLines(c.TmpSort) + SortLines(c.FinalSort));
    EXPECT_EQ(o.Status, 0);
  }
}

// A label table and a variable table: names become labels (a relocation to
// one of them uses it), each table is written back as macro lines at its
// entries in place of its hidden bytes, the block before main is hidden and
// marked, and "symb.inc" is included.
TEST(DoorsosDb92, NamesBecomeLabelsAndTablesBecomeMacroLines) {
  Program p;
  p.CalcFlags = 0;
  p.Main("main");
  p.Relocs = {"r"};
  p.body.Label("r").LRef("data1");
  p.body.Label("data1").B(0x11).Label("data2").B(0x22).Label("data3").B(0x33);
  // Label entries of 11 bytes at 0x3B and 0x46 (the second name is padded
  // with two NULs in its field), the word 0 at 0x51; the variable entry of 10
  // bytes at 0x53, the word 0 at 0x5D; the block at 0x5F.
  p.Dinf(std::vector<Db92Name>{{"counter", "data1"}, {"value", "data2", std::nullopt, 2}},
         std::vector<Db92Name>{{"score", "data3", std::nullopt, 0, 4}});
  p.body.Label("main").B(0x4E).B(0x75);
  ASSERT_EQ(p.Offset("r"), 0x34);
  ASSERT_EQ(p.Offset("main"), 0x67);

  auto o = RunOn(p.VarFile(), "StopPoint =67\n");
  EXPECT_EQ(o.Out,
            Listing({"\tinclude\tsymb.inc"},
                    DataLine("dc.l", "counter", 0x34) + LabelLine("counter", 0x38) +
                        ByteLine(0x11, 0x38) + LabelLine("value", 0x39) + ByteLine(0x22, 0x39) +
                        LabelLine("score", 0x3A) + ByteLine(0x33, 0x3A) +
                        TextLines({"\tdbl_begin", "\t dbl_add counter"}) +    // 0x3B
                        TextLines({"\t dbl_add value"}) +                      // 0x46
                        TextLines({"\tdbl_end"}) +                             // 0x51
                        TextLines({"\tdbv_begin", "\t dbv_add score,dbv_BYTE"}) + // 0x53
                        TextLines({"\tdbv_end"}) +                             // 0x5D
                        TextLines({"\tdb92_symbols"}) + LabelLine("L000", 0x67) +
                        LabelLine("_main", 0x67) + ByteLine(0x4E, 0x67) + ByteLine(0x75, 0x68),
                    {}, "\txdef _main\n"));
  EXPECT_EQ(o.Err, "Got from .nfo : StopPoint at $0067\n"
                   "Reading DB92 symbolic information.\n" +
                       SortLines({20, 8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 3, 2, 1, 0}));
  EXPECT_EQ(o.Status, 0);
}

// Tables without entries: a label table whose first word is 0 gives its end
// line alone; a stored displacement of 0 reads the displacement word itself
// as such a table; tables whose offset comes out as 0 are absent.
TEST(DoorsosDb92, EmptyAndAbsentTables) {
  struct Case {
    const char *What;
    Bytes File;
    std::string Main;
    std::string Body;
    std::vector<unsigned> Sort;
  };
  auto Build = [](const std::optional<std::vector<Db92Name>> &Labs) {
    Program p;
    p.CalcFlags = 0;
    p.Main("main");
    p.Dinf(Labs, std::nullopt);
    p.body.Label("main").B(0x4E).B(0x75);
    return p;
  };
  auto Tail = [](std::uint16_t Main) {
    return TextLines({"\tdb92_symbols"}) + LabelLine("L000", Main) + LabelLine("_main", Main) +
           ByteLine(0x4E, Main) + ByteLine(0x75, Main + 1);
  };
  Program EmptyLabels = Build(std::vector<Db92Name>{});
  ASSERT_EQ(EmptyLabels.Offset("main"), 0x3C);
  Program Absent = Build(std::nullopt);
  ASSERT_EQ(Absent.Offset("main"), 0x3A);
  Bytes ZeroDisplacement = Absent.Data();
  PutWord(ZeroDisplacement, 0x3A - 6, 0); // LabsDisplacement

  const Case Cases[] = {
      {"label table with only its word 0", EmptyLabels.VarFile(), "3C",
       TextLines({"\tdbl_end"}) + Tail(0x3C), {7, 1, 0}},
      {"LabsDisplacement 0", VarFile("test", ZeroDisplacement), "3A",
       TextLines({"\tdbl_end"}) + Tail(0x3A), {7, 1, 0}},
      {"both tables absent", Absent.VarFile(), "3A", Tail(0x3A), {6, 0}},
  };
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.What);
    auto o = RunOn(c.File, "StopPoint =" + c.Main + "\n");
    EXPECT_EQ(o.Out, Listing({"\tinclude\tsymb.inc"}, c.Body, {}, "\txdef _main\n"));
    EXPECT_EQ(o.Err, "Got from .nfo : StopPoint at $00" + c.Main +
                         "\nReading DB92 symbolic information.\n" + SortLines(c.Sort));
    EXPECT_EQ(o.Status, 0);
  }
}

// A main routine at offset 2 leaves no room for a block before it: no DB92
// information, and nothing before the data is read.
TEST(DoorsosDb92, MainBelowEightHasNoBlock) {
  Program p;
  p.CalcFlags = 0;
  p.Main(2);
  p.body.B(0x11);
  auto o = RunOn(p.VarFile(), "StopPoint =2\n");
  EXPECT_EQ(o.Out, Listing({}, LabelLine("L000", 2) + LabelLine("_main", 2) + ByteLine(0x11, 0x32),
                           {}, "\txdef _main\n"));
  EXPECT_EQ(o.Err, "Got from .nfo : StopPoint at $0002\n" + SortLines({3, 0}));
  EXPECT_EQ(o.Status, 0);
}
