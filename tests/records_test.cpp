// The records for tools (doorstep --records), run on the real binary: the
// same run as the listing's, so the same standard error and status for every
// kind of input; and for a small program, the records written by hand from
// what the program holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "fixture.h"
#include "run.h"

namespace {

namespace fs = std::filesystem;
using fixture::RunDoorstep;

struct Input {
  const char *Name;
  fixture::Bytes File;
  std::string Info;
};

// A program with a call, a loop, a PC-relative string, a ROM call, a
// relocation, a BSS reference and a stored reference left in data.
fixture::Program Small() {
  fixture::Program p;
  p.Main("main");
  p.RomCalls = fixture::CallTable{{{0x012, {fixture::Ref("rom", 2)}}}, {}};
  p.Relocs = {fixture::Ref("ptr")};
  p.Bss = fixture::BssTable{8, {fixture::Ref("bss", 2)}};
  fixture::Blob &b = p.body;
  b.Label("main").W(0x41FA).WDisp("text");   // lea text(pc),a0
  b.Label("loop").W(0x6100).WDisp("sub");    // bsr.w sub
  b.W(0x51C8).WDisp("loop");                 // dbf d0,loop
  b.Label("rom").W(0x4EB9).L(0);             // jsr _ROM_CALL_012
  b.Label("bss").W(0x23C0).LRef(4);          // move.l d0,BSS0004
  b.W(0x4E75);                               // rts
  b.Label("sub").W(0x4E75);                  // rts
  b.Label("ptr").LRef("sub");                // dc.l sub
  b.Label("text").Str("A\"b");
  return p;
}

TEST(Records, SameStandardErrorAndStatusAsTheListing) {
  fixture::Program Damaged = Small();
  Damaged.Relocs = {fixture::Ref(0xFFF0)}; // a relocation stored outside the file
  fixture::Program WordRef = Small();
  // A longword ROM-call reference where the code has a word operand.
  WordRef.body.Data.clear();
  WordRef.body.Labels.clear();
  WordRef.body.Fixups.clear();
  WordRef.RomCalls = fixture::CallTable{{{0x012, {fixture::Ref("w", 2)}}}, {}};
  WordRef.Relocs.clear();
  WordRef.Bss.reset();
  WordRef.body.Label("main").Label("w").Words({0x3038, 0x0000, 0x4E75}); // move.w $0,d0
  const Input Inputs[] = {
      {"small", Small().VarFile(), ""},
      {"small with both options", Small().VarFile(), "FindStrings =1\nDumpSymbols =1\n"},
      {"damaged tables", Damaged.VarFile(), ""},
      {"longword reference in a word operand", WordRef.VarFile(), ""},
      {"not a DoorsOS file", fixture::Bytes(100, 0), ""},
  };
  const fs::path Dir = fixture::TempDir();
  for (const Input &In : Inputs) {
    SCOPED_TRACE(In.Name);
    fixture::WriteFile(Dir / "p.89z", In.File);
    fixture::WriteText(Dir / "p.nfo", In.Info);
    const auto Listing = RunDoorstep({(Dir / "p.89z").string(), (Dir / "p.nfo").string()});
    const auto Records =
        RunDoorstep({"--records", (Dir / "p.89z").string(), (Dir / "p.nfo").string()});
    EXPECT_EQ(Listing.Status, In.Info.empty() && std::string(In.Name) != "small" ? 1 : 0);
    EXPECT_EQ(Records.Err, Listing.Err);
    EXPECT_EQ(Records.Status, Listing.Status);
    if (Listing.Status != 0) // the message of a failed run is the listing's
      EXPECT_EQ(Records.Out, Listing.Out);
    else
      EXPECT_EQ(Records.Out.rfind("{\"kind\":\"format\",\"version\":1}\n", 0), 0u);
  }
  fs::remove_all(Dir);
}

TEST(Records, SmallProgramByHand) {
  const fs::path Dir = fixture::TempDir();
  fixture::Program p = Small();
  fixture::WriteFile(Dir / "p.89z", p.VarFile());
  fixture::WriteText(Dir / "p.nfo", "FindStrings =1\n");
  const auto r = RunDoorstep({"--records", (Dir / "p.89z").string(), (Dir / "p.nfo").string()});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const int Main = p.Offset("main");
  auto At = [Main](int Delta) { return std::to_string(Main + Delta); };
  // The relocation names sub first (L000), then the trace meets the string
  // (L001) and the loop (L002).
  const std::string Lines =
      "{\"kind\":\"line\",\"type\":\"code\",\"offset\":" + At(0) +
      ",\"length\":4,\"bytes\":\"41FA001E\",\"labels\":[\"_main\"],\"text\":\"lea\\tL001(pc),a0\","
      "\"mnemonic\":\"lea\",\"operands\":[{\"mode\":\"pcdisp\",\"value\":30,\"target\":" + At(32) +
      ",\"words\":[" + At(2) + "]},{\"mode\":\"an\",\"reg\":0}],"
      "\"flow\":\"next\"}\n"
      "{\"kind\":\"line\",\"type\":\"code\",\"offset\":" + At(4) +
      ",\"length\":4,\"bytes\":\"61000014\",\"labels\":[\"L002\"],"
      "\"text\":\"dc.w\\t$6100\\n\\tdc.w\\tL000-*\\t; bsr.w\\tL000\",\"mnemonic\":\"bsr.w\","
      "\"operands\":[{\"mode\":\"branch\",\"value\":20,\"target\":" + At(26) + ",\"words\":[" + At(6) +
      "]}],\"flow\":\"call\",\"targets\":[" + At(26) + "]}\n"
      "{\"kind\":\"line\",\"type\":\"code\",\"offset\":" + At(8) +
      ",\"length\":4,\"bytes\":\"51C8FFFA\",\"text\":\"dbf\\td0,L002\",\"mnemonic\":\"dbf\","
      "\"operands\":[{\"mode\":\"dn\",\"reg\":0},{\"mode\":\"branch\",\"value\":-6,"
      "\"target\":" + At(4) + ",\"words\":[" + At(10) + "]}],\"flow\":\"conditional\","
      "\"targets\":[" + At(4) + "]}\n"
      "{\"kind\":\"line\",\"type\":\"code\",\"offset\":" + At(12) +
      ",\"length\":6,\"bytes\":\"4EB900000000\",\"text\":\"jsr\\t_ROM_CALL_012\",\"mnemonic\":\"jsr\","
      "\"operands\":[{\"mode\":\"absl\",\"value\":0,\"words\":[" + At(14) + "," + At(16) +
      "]}],"
      "\"flow\":\"call\",\"refs\":[{\"site\":" + At(14) +
      ",\"table\":\"romcall\",\"name\":\"_ROM_CALL_012\"}]}\n"
      "{\"kind\":\"line\",\"type\":\"code\",\"offset\":" + At(18) +
      ",\"length\":6,\"bytes\":\"23C000000004\",\"text\":\"move.l\\td0,BSS0004\","
      "\"mnemonic\":\"move.l\",\"operands\":[{\"mode\":\"dn\",\"reg\":0},"
      "{\"mode\":\"absl\",\"value\":4,\"words\":[" + At(20) + "," + At(22) + "]}],\"flow\":\"next\","
      "\"refs\":[{\"site\":" + At(20) + ",\"table\":\"bss\",\"name\":\"BSS0004\"}]}\n"
      "{\"kind\":\"line\",\"type\":\"code\",\"offset\":" + At(24) +
      ",\"length\":2,\"bytes\":\"4E75\",\"text\":\"rts\\t\",\"mnemonic\":\"rts\",\"flow\":\"return\"}\n"
      "{\"kind\":\"line\",\"type\":\"code\",\"offset\":" + At(26) +
      ",\"length\":2,\"bytes\":\"4E75\",\"labels\":[\"L000\"],\"text\":\"rts\\t\",\"mnemonic\":\"rts\","
      "\"flow\":\"return\"}\n"
      "{\"kind\":\"line\",\"type\":\"data\",\"offset\":" + At(28) +
      ",\"length\":4,\"bytes\":\"0000" + [&] {
        char Hex[8];
        std::snprintf(Hex, sizeof Hex, "%04X", Main + 26);
        return std::string(Hex);
      }() + "\",\"text\":\"dc.l\\tL000\",\"directive\":\"dc.l\",\"refs\":[{\"site\":" + At(28) +
      ",\"table\":\"reloc\",\"name\":\"L000\"}]}\n"
      // The string holds a quote, so the listing gives it as single bytes.
      "{\"kind\":\"line\",\"type\":\"data\",\"offset\":" + At(32) +
      ",\"length\":1,\"bytes\":\"41\",\"labels\":[\"L001\"],\"text\":\"dc.b\\t$41\",\"directive\":\"dc.b\"}\n"
      "{\"kind\":\"line\",\"type\":\"data\",\"offset\":" + At(33) +
      ",\"length\":1,\"bytes\":\"22\",\"text\":\"dc.b\\t$22\",\"directive\":\"dc.b\"}\n";
  const std::string &Out = r.Out;
  auto Has = [&Out](const std::string &Text) { return Out.find(Text) != std::string::npos; };
  EXPECT_TRUE(Has(Lines)) << Out;
  // The tables.
  EXPECT_TRUE(Has("{\"kind\":\"romcall\",\"number\":18,\"name\":\"_ROM_CALL_012\",\"sites\":[" +
                  At(14) + "]}\n"))
      << Out;
  EXPECT_TRUE(Has("{\"kind\":\"reloc\",\"site\":" + At(28) + ",\"target\":" + At(26) +
                  ",\"name\":\"L000\"}\n"))
      << Out;
  EXPECT_TRUE(Has("{\"kind\":\"bss\",\"site\":" + At(20) + ",\"offset\":4,\"name\":\"BSS0004\"}\n"
                  "{\"kind\":\"bss_size\",\"size\":8}\n"))
      << Out;
  // The summary, last.
  const std::string Summary = "{\"kind\":\"summary\",\"version\":1,\"size\":";
  const std::size_t Last = Out.rfind("\n", Out.size() - 2);
  ASSERT_NE(Last, std::string::npos);
  EXPECT_EQ(Out.compare(Last + 1, Summary.size(), Summary), 0) << Out;
  EXPECT_NE(Out.find("\"warnings\":[]}\n", Last), std::string::npos) << Out;
  fs::remove_all(Dir);
}

TEST(Records, NamesAreEscaped) {
  // A DB92 name with a quote, a backslash, a tab and a byte past 0x7E.
  fixture::Program p;
  p.Main("main");
  const std::string Name = std::string("a\"b\\c\td") + char(0xE9);
  p.Dinf(std::vector<fixture::Db92Name>{{Name, fixture::Ref("main")}}, std::nullopt);
  p.body.Label("main").W(0x4E75);
  const fs::path Dir = fixture::TempDir();
  fixture::WriteFile(Dir / "p.89z", p.VarFile());
  const auto r = RunDoorstep({"--records", (Dir / "p.89z").string(), (Dir / "none.nfo").string()});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("\"name\":\"a\\\"b\\\\c\\td\\u00E9\""), std::string::npos) << r.Out;
  fs::remove_all(Dir);
}

} // namespace
