// The bytes of the format that the listing leaves out: everything up to the
// end of the StartBlock (header and tables) and the TrailerTable with the
// tag. The programs have no tables (presence words 0 and an empty relocation
// list end at 0x22) and a data-only body, so the listed bytes show exactly
// where the hidden regions end.
#include <gtest/gtest.h>

#include "fixture.h"
#include "listing.h"
#include "run.h"

using namespace fixture;

TEST(DoorsosLayout, LeadingRegionEndsAfterTheStartBlock) {
  struct Case {
    const char *What;
    Program p;
    std::string Body;
    unsigned Lines;
  };
  auto Base = [](Bytes BodyBytes) {
    Program p;
    p.CalcFlags = 0;
    p.body.Raw(BodyBytes);
    return p;
  };
  Program JmpAfterBlock = Base({0x4E, 0x71, 0x00, 0x00, 0x11});
  Program NoJmp = Base({0x4F, 0x71, 0x00, 0x00, 0x11});
  // The StartBlock at 0x12 ends where the tables end (0x22): the 0x4E there
  // is the body's.
  Program BlockEndsAtTables = Base({0x4E, 0x71, 0x00, 0x00, 0x11});
  BlockEndsAtTables.StartBlock = Bytes{};
  BlockEndsAtTables.BranchDisplacement = 0x10;
  // A bra.w back to offset 0: the StartBlock is the first 16 bytes and the
  // rest of the header and the tables are listed.
  Program BlockAtStart = Base({0x11});
  BlockAtStart.StartBlock = Bytes{};
  BlockAtStart.BranchDisplacement = 0xFFFE;
  Program Library = Base({0x4E, 0x71});
  Library.Library();
  Library.StartBlockWords = {0x1234, 0x5678};
  Program LibraryNoWords = Base({0x4E, 0x71});
  LibraryNoWords.Library();

  const std::string LibraryHeader = "\txdef _library\n_library:\n";
  const Case Cases[] = {
      {"program: 16 bytes and 4 more when a 0x4E follows", JmpAfterBlock, ByteLine(0x11, 0x36), 1},
      {"program: 16 bytes when something else follows", NoJmp,
       ByteLine(0x4F, 0x32) + ByteLine(0x71, 0x33) + ByteLines(0, 0x34, 2) + ByteLine(0x11, 0x36),
       5},
      {"program: StartBlock ending at the end of the tables", BlockEndsAtTables,
       ByteLine(0x4E, 0x22) + ByteLine(0x71, 0x23) + ByteLines(0, 0x24, 2) + ByteLine(0x11, 0x26),
       5},
      {"program: StartBlock at offset 0", BlockAtStart, ByteLines(0, 0x10, 18) + ByteLine(0x11, 0x22),
       19},
      {"library: 40 bytes and a word list up to its 0", Library,
       ByteLine(0x4E, 0x50) + ByteLine(0x71, 0x51), 2},
      {"library: 40 bytes and a lone word 0", LibraryNoWords,
       ByteLine(0x4E, 0x4C) + ByteLine(0x71, 0x4D), 2},
  };
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.What);
    auto o = RunOn(c.p.VarFile());
    EXPECT_EQ(o.Out, Listing({}, c.Body, {}, c.p.IsLibrary ? LibraryHeader : ""));
    EXPECT_EQ(o.Err, SortLines({c.Lines, 0}));
    EXPECT_EQ(o.Status, 0);
  }
}

// The TrailerTable is found from the tag back, one word at a time, up to a
// word 0; a 0 that straddles that grid does not end it.
TEST(DoorsosLayout, TrailerIsFoundWordByWordFromTheTag) {
  const std::vector<std::uint16_t> Trailers[] = {{}, {0x1234, 0x5678}, {0x1200, 0x0034}};
  for (const auto &Words : Trailers) {
    SCOPED_TRACE(Words.size());
    Program p;
    p.CalcFlags = 0;
    p.body.B(0x11).B(0x22);
    p.TrailerWords = Words;
    ASSERT_EQ(p.Data().size(), 0x34 + 3 + 2 * Words.size());
    auto o = RunOn(p.VarFile());
    EXPECT_EQ(o.Out, Listing({}, ByteLine(0x11, 0x32) + ByteLine(0x22, 0x33)));
    EXPECT_EQ(o.Err, SortLines({2, 0}));
    EXPECT_EQ(o.Status, 0);
  }
}
