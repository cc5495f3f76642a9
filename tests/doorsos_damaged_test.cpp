// Damaged DoorsOS files: a header, table, block or trailer that would reach
// outside the data stops the run with one message and status 1, at once,
// without reading outside the data (the sanitizer build checks the latter).
// Then files whose names and blocks reach the very end of the data: read up
// to it and no further.
#include <gtest/gtest.h>

#include <chrono>

#include "fixture.h"
#include "listing.h"
#include "run.h"

using namespace fixture;

namespace {

const std::string TablesPastEnd = "Error : DoorsOS tables run past the end of the file.\n";
const std::string ReferenceOutside = "Error : DoorsOS tables name a reference outside the file.\n";
const std::string StartBlockPastEnd = "Error : DoorsOS start block runs past the end of the file.\n";
const std::string Db92PastEnd = "Error : DB92 symbolic information runs past the end of the file.\n";
const std::string Db92BadEntry =
    "Error : DB92 symbolic information holds an entry too short for its header.\n";
const std::string NoTrailer = "Error : DoorsOS trailer table has no start word.\n";
const std::string Db92Notice = "Reading DB92 symbolic information.\n";

// A program with a DB92 block; Patch may change its data, given main's offset.
Bytes WithDb92(const std::optional<std::vector<Db92Name>> &Labs,
               const std::optional<std::vector<Db92Name>> &Vars,
               void (*Patch)(Bytes &, std::size_t Main) = nullptr) {
  Program p;
  p.Main("main");
  p.body.Label("x").B(0x11);
  p.Dinf(Labs, Vars);
  p.body.Label("main").W(0x4E75);
  Bytes d = p.Data();
  if (Patch)
    Patch(d, p.Offset("main"));
  return d;
}

Bytes WithBranchDisplacement(Program p, std::uint16_t Displacement) {
  p.BranchDisplacement = Displacement;
  return p.Data();
}

// Data whose word grid, from the tag back, holds no 0 down to offset 1: the
// tables are all there, but no word 0 opens a TrailerTable. Every word at an
// even offset that must be 0 has nonzero bytes on both sides.
Bytes NoTrailerWord() {
  Blob d;
  d.Words({0x60FF, 0x002A}).Str("68kP", false); // bra.w to the StartBlock at 0x2C
  d.Words({0xFFFF, 0x0011, 0x0011, 0x0011, 0x0003, 0xFFFF}); // comment, main, exit, flags
  d.Words({0x0001, 0x0000, 0xFFFF, 0x0000});                   // BSS table, no exports, no library
  d.Words({0x0100, 0xFFFF, 0x0100, 0xFFFF});                   // ROM and RAM calls: none
  d.W(0);                                                      // relocations: none
  d.L(0x01010101).W(0);                                        // BSS: size, no reference
  d.Fill(16, 0xFF).B(0xFF).B(0xF3);                            // StartBlock, body, tag
  return d.Data;
}

// 6554 library slots: 65540 bytes of names, 4 more than 16 bits hold. The
// data holds a whole program if the names took 4 bytes: a count word 0xFFFF
// for each of the 6554 libraries right after them, no calls, no relocation,
// the StartBlock and the trailer.
Bytes SlotsPastSixteenBits() {
  constexpr std::uint16_t Count = 6554;
  constexpr std::uint16_t TablesEnd = 32 + 2 * Count + 6;
  Blob d;
  d.Words({0x6000, TablesEnd - 2}).Str("68kP", false).Fill(18).W(Count).Fill(4);
  for (unsigned k = 0; k < Count; ++k)
    d.W(0xFFFF);
  d.Words({0, 0, 0}).Fill(16).W(0).B(0xF3);
  return d.Data;
}

} // namespace

TEST(DoorsosDamaged, StopsWithOneMessage) {
  struct Case {
    const char *What;
    Bytes Data;
    std::string Out, Err;
  };
  const std::size_t FullSize = OneOfEachTable().Data().size();
  ASSERT_EQ(FullSize, 114u);
  Program Library;
  Library.Library();
  Library.body.W(0x4E75);
  Program JmpAtEnd;
  JmpAtEnd.TrailerWords = {0x4E4E}; // the data ends 00 00 4E 4E F3
  const std::size_t JmpAtEndSize = JmpAtEnd.Data().size();
  Blob ShortHeader; // 20 bytes: the header ends before the library count
  ShortHeader.Words({0x6000, 0x0010}).Str("68kP", false).Fill(11).B(0xF3);
  // One library whose slot, filled without a NUL, ends with the tag: the
  // slot lies inside the data, the import table's count word does not.
  Blob SlotAtTheEnd;
  SlotAtTheEnd.Words({0x6000, 0x0010}).Str("68kP", false).Fill(18).W(1);
  SlotAtTheEnd.Str("libraryna", false).B(0xF3);

  const Case Cases[] = {
      {"data ends inside the header", ShortHeader.Data, TablesPastEnd, ""},
      {"library names", CutData(OneOfEachTable().Data(), 30), TablesPastEnd, ""},
      {"library count 0xFFFF", OneOfEachTableWith(26, 0xFFFF), TablesPastEnd, ""},
      {"library name slot ending with the tag", SlotAtTheEnd.Data, TablesPastEnd, ""},
      {"library names past 16 bits", SlotsPastSixteenBits(), TablesPastEnd, ""},
      {"import references", CutData(OneOfEachTable().Data(), 44), TablesPastEnd, ""},
      {"function count 0xFFFE", OneOfEachTableWith(38, 0xFFFE), TablesPastEnd, ""},
      {"ROM calls", CutData(OneOfEachTable().Data(), 52), TablesPastEnd, ""},
      {"ROM-call count 0xFFFE", OneOfEachTableWith(48, 0xFFFE), TablesPastEnd, ""},
      {"RAM calls", CutData(OneOfEachTable().Data(), 62), TablesPastEnd, ""},
      {"RAM-call count 0xFFFE", OneOfEachTableWith(58, 0xFFFE), TablesPastEnd, ""},
      {"relocations", CutData(OneOfEachTable().Data(), 68), TablesPastEnd, ""},
      {"BssSize", CutData(OneOfEachTable().Data(), 72), TablesPastEnd, ""},
      {"BSS references", CutData(OneOfEachTable().Data(), 76), TablesPastEnd, ""},
      {"exports", CutData(OneOfEachTable().Data(), 80), TablesPastEnd, SortLines({0})},
      {"export count 0xFFFF", OneOfEachTableWith(78, 0xFFFF), TablesPastEnd, SortLines({0})},
      {"relocation at 0xFFFE", OneOfEachTableWith(66, 0xFFFE), ReferenceOutside, ""},
      {"relocation whose low word ends past the data", OneOfEachTableWith(66, FullSize - 3),
       ReferenceOutside, ""},
      {"BSS reference at 0xFFFF", OneOfEachTableWith(74, 0xFFFF), ReferenceOutside, ""},
      {"program StartBlock outside", WithBranchDisplacement(Program(), 0x7FFE), StartBlockPastEnd,
       ""},
      {"program StartBlock whose jmp runs past the data",
       WithBranchDisplacement(JmpAtEnd, static_cast<std::uint16_t>(JmpAtEndSize - 20)),
       StartBlockPastEnd, ""},
      {"library StartBlock outside", WithBranchDisplacement(Library, 0x7FFE), StartBlockPastEnd,
       ""},
      {"library StartBlock word list without its 0",
       WithBranchDisplacement(Library, static_cast<std::uint16_t>(Library.Data().size() - 43)),
       StartBlockPastEnd, ""},
      {"DB92 label table outside",
       WithDb92(std::vector<Db92Name>{{"x", "x"}}, std::nullopt,
                [](Bytes &d, std::size_t Main) {
                  PutWord(d, Main - 6, static_cast<std::uint16_t>(0x7000 - (Main - 6)));
                }),
       Db92PastEnd, Db92Notice},
      {"DB92 variable table at the tag",
       WithDb92(std::nullopt, std::vector<Db92Name>{{"x", "x"}},
                [](Bytes &d, std::size_t Main) {
                  PutWord(d, Main - 8, static_cast<std::uint16_t>(d.size() - 1 - (Main - 8)));
                }),
       Db92PastEnd, Db92Notice},
      // The word before the tag ends in 0xF3, so it reads as an entry whose
      // length word would lie past the data.
      {"DB92 label table at the last word",
       WithDb92(std::vector<Db92Name>{{"x", "x"}}, std::nullopt,
                [](Bytes &d, std::size_t Main) {
                  PutWord(d, Main - 6, static_cast<std::uint16_t>(d.size() - 2 - (Main - 6)));
                }),
       Db92PastEnd, Db92Notice},
      {"DB92 label entry running past the data",
       WithDb92(std::vector<Db92Name>{{"x", "x", 0x7000}}, std::nullopt), Db92PastEnd, Db92Notice},
      // An entry moved to the end of the data, whose name has no NUL before
      // the tag: its 14 bytes would run 7 bytes past the data.
      {"DB92 label name running past the data",
       WithDb92(std::vector<Db92Name>{{"x", "x"}}, std::nullopt,
                [](Bytes &d, std::size_t Main) {
                  d.pop_back();
                  PutWord(d, Main - 6, static_cast<std::uint16_t>(d.size() - (Main - 6)));
                  Blob Entry;
                  Entry.Words({0x0002, 0x0010}).Str("abcdef", false).B(0xF3);
                  d.insert(d.end(), Entry.Data.begin(), Entry.Data.end());
                }),
       Db92PastEnd, Db92Notice},
      {"DB92 label entry with n 1",
       WithDb92(std::vector<Db92Name>{{"x", "x", 1}}, std::nullopt), Db92BadEntry, Db92Notice},
      {"DB92 label entry with n 0",
       WithDb92(std::vector<Db92Name>{{"x", "x", 0}}, std::nullopt), Db92BadEntry, Db92Notice},
      {"DB92 variable entry with n 2",
       WithDb92(std::nullopt, std::vector<Db92Name>{{"x", "x", 2}}), Db92BadEntry, Db92Notice},
      // The table's word 0 right after the 4 bytes that n = 2 would span: a
      // reader that took the entry would end the table there and list on.
      {"DB92 variable entry with n 2 followed by the table's end",
       WithDb92(std::nullopt, std::vector<Db92Name>{{"", "x", 2}}), Db92BadEntry, Db92Notice},
      {"trailer without word 0", NoTrailerWord(), NoTrailer, SortLines({0})},
  };
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.What);
    const auto Start = std::chrono::steady_clock::now();
    auto o = RunOn(VarFile("test", c.Data));
    const auto Took = std::chrono::steady_clock::now() - Start;
    EXPECT_EQ(o.Out, c.Out);
    EXPECT_EQ(o.Err, c.Err);
    EXPECT_EQ(o.Status, 1);
    EXPECT_LT(Took, std::chrono::seconds(1));
  }
}

// A variable entry with n 3 has an empty name: a short entry, not a damaged one.
TEST(DoorsosDamaged, SmallestEntriesAreNotDamaged) {
  for (const auto &Data :
       {WithDb92(std::vector<Db92Name>{{"", "x"}}, std::nullopt),
        WithDb92(std::nullopt, std::vector<Db92Name>{{"", "x"}})}) {
    auto o = RunOn(VarFile("test", Data));
    EXPECT_EQ(o.Status, 0);
    EXPECT_EQ(o.Err.rfind(Db92Notice, 0), 0u);
  }
}

// A slot filled to its end has no NUL: its name is its 10 bytes and no more.
// The byte after it is the first of the next slot, so that a reader going on
// past the slot, or taking the next slot's name, names the import otherwise.
TEST(DoorsosDamaged, LibraryNameEndsWithItsSlot) {
  Program p;
  p.CalcFlags = 0;
  p.Libraries = {{"longername", {{0x12, {"c"}}}}, {"gfx", {}, 0xFFFF}};
  p.body.Label("c").L(0);
  // Names 28..47, imports 48..57, ROM, RAM and relocation words 58..63, the
  // StartBlock 64..79.
  ASSERT_EQ(p.Offset("c"), 0x50);
  auto o = RunOn(p.VarFile());
  EXPECT_EQ(o.Out, Listing({}, DataLine("dc.l", "longername@0012", 0x50)));
  EXPECT_EQ(o.Err, SortLines({1, 0}));
  EXPECT_EQ(o.Status, 0);
}

// A program StartBlock whose 16 bytes end with the tag: the byte after them,
// where a jmp would start, lies past the data, so there is no jmp to hide and
// every byte is hidden.
TEST(DoorsosDamaged, StartBlockEndingWithTheData) {
  Program p;
  p.CalcFlags = 0;
  p.body.B(0x11);
  // Tables to 0x22, the StartBlock the reader would expect at 0x22, the body
  // byte at 0x32, the trailer from 0x33 and the tag at 0x35.
  p.BranchDisplacement = 0x24;
  ASSERT_EQ(p.Data().size(), 2u + 0x24 + 16);
  auto o = RunOn(p.VarFile());
  EXPECT_EQ(o.Out, Listing({}, ""));
  EXPECT_EQ(o.Err, SortLines({0}));
  EXPECT_EQ(o.Status, 0);
}
