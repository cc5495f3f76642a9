// doorstep --gas on programs whose parts stand where the ordinary layout does
// not put them: each source, assembled and linked by the GNU tools for the
// 68000, gives back the program data byte for byte. Without the tools the
// sources are only written (status 0, a source that starts as sources do).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files.h"
#include "fixture.h"
#include "run.h"

using namespace fixture;
namespace fs = std::filesystem;

namespace {

bool HaveTools() {
  return std::system("m68k-linux-gnu-as --version >/dev/null 2>&1") == 0 &&
         std::system("m68k-linux-gnu-ld --version >/dev/null 2>&1") == 0;
}

const char LinkerScript[] = "SECTIONS\n{\n  .text 0 : { *(.text) }\n"
                            "  .bss 0 (NOLOAD) : { *(.bss) }\n"
                            "  /DISCARD/ : { *(.doorstep.count) }\n}\n";

// The program data that the source gives, or why not.
std::string Build(const fs::path &Dir, const std::string &Source, Bytes &Data) {
  WriteText(Dir / "prog.s", Source);
  WriteText(Dir / "doorstep.ld", LinkerScript);
  const std::string In = "cd '" + Dir.string() + "' && ";
  if (std::system((In + "m68k-linux-gnu-as -m68000 -o prog.o prog.s 2>as.err").c_str()) != 0)
    return "as: " + ReadFile(Dir / "as.err");
  if (std::system((In + "m68k-linux-gnu-ld -T doorstep.ld -o prog.elf prog.o 2>ld.err").c_str()) !=
      0)
    return "ld: " + ReadFile(Dir / "ld.err");
  if (std::system((In + "m68k-linux-gnu-objcopy -O binary -j .text prog.elf prog.bin").c_str()) !=
      0)
    return "objcopy failed";
  const std::string Bin = ReadFile(Dir / "prog.bin");
  Data.assign(Bin.begin(), Bin.end());
  return {};
}

struct Case {
  const char *What;
  Program P;
  std::string Info;
  const char *Holds; // a text that the source must hold
};

// A routine that jumps into the middle of one of its instructions: the
// label inside the line.
Program LabelInsideALine() {
  Program p;
  p.Main("main");
  p.body.Label("main").Words({0x203C, 0x4E71, 0x4E71}); // move.l #$4E714E71,d0
  p.body.Words({0x6000}).WDisp(Ref("main", 2));          // bra.w into the immediate
  return p;
}

// Text of odd length before code and a relocated longword: alignment.
Program BytesBeforeWords() {
  Program p;
  p.Main("main");
  p.Relocs = {"ptr"};
  p.body.Label("text").Str("odd").Label("main").W(0x4E75).Label("ptr").LRef("text");
  return p;
}

// The relocation table in another order than the program's.
Program RelocationsOutOfOrder() {
  Program p;
  p.Main("main");
  p.Relocs = {"b", "a"};
  p.body.Label("main").W(0x4E75).Label("a").LRef("main").Label("b").LRef("main");
  return p;
}

// Two entries for one ROM call: the tables are written as they stand.
Program RomCallTwice() {
  Program p;
  p.Main("main");
  p.RomCalls = CallTable{{{0x2A, {"x"}}, {0x2A, {"y"}}}};
  p.body.Label("main").W(0x4EB9).Label("x").L(0).W(0x4EB9).Label("y").L(0).W(0x4E75);
  return p;
}

// A library whose name slot holds bytes after its NUL.
Program OddLibrarySlot() {
  Program p;
  p.Main("main");
  p.Libraries = {{std::string("lib\0xyz", 7), {{3, {"x"}}}}};
  p.body.Label("main").W(0x4EB9).Label("x").L(0).W(0x4E75);
  return p;
}

// A PC-relative target round 64 KB: lea from the start to the end.
Program RoundTarget() {
  Program p;
  p.Main("main");
  p.body.Label("main").W(0x41FA).W(0xFF00).W(0x4E75); // lea -256(pc),a0: before offset 0
  return p;
}

// A BSS area smaller than its last offset used, and a BSS reference that no
// line shows (in a data word).
Program SmallBss() {
  Program p;
  p.Main("main");
  p.Bss = BssTable{2, {"r", "s"}};
  p.body.Label("main").W(0x2039).Label("r").L(0x10).W(0x4E75).B(1).Label("s").L(0x20);
  return p;
}

// A relocated pointer to an offset past the end of the program.
Program LabelPastTheEnd() {
  Program p;
  p.Main("main");
  p.Relocs = {"r"};
  p.body.Label("main").W(0x4E75).Label("r").LRef(0xFFF0);
  return p;
}

// A start block that is not right after the tables: two bytes between them.
Program GapBeforeStartBlock() {
  Program p;
  p.Main("main");
  p.body.Fill(2).Label("main").Words({0x7000, 0x4E75}); // moveq #0,d0; rts
  p.BranchDisplacement = static_cast<std::uint16_t>(p.TablesSize());
  return p;
}

} // namespace

TEST(Source, BuildsEachLayoutBack) {
  Case Cases[] = {
      {"a label inside a line", LabelInsideALine(), "", ".set\tL"},
      {"bytes before words", BytesBeforeWords(), "", "\t.even\n"},
      {"relocations out of order", RelocationsOutOfOrder(), "", "ds_reloc\t__ds_site_"},
      {"a ROM call twice", RomCallTwice(), "", "written as they stand"},
      {"a library slot with bytes after its name", OddLibrarySlot(), "", "ds_library\tlib0,"},
      {"a PC-relative target round 64 KB", RoundTarget(), "", "-65536"},
      {"a BSS area smaller than its last offset", SmallBss(), "", "ds_bss_table\t2\n"},
      {"a label past the end", LabelPastTheEnd(), "", "__ds_end+"},
      {"bytes between the tables and the start block", GapBeforeStartBlock(), "",
       "\t.text\t890000000\n"},
  };
  const bool Tools = HaveTools();
  for (auto &c : Cases) {
    SCOPED_TRACE(c.What);
    const fs::path Dir = TempDir();
    WriteFile(Dir / "p.89z", c.P.VarFile());
    WriteText(Dir / "p.nfo", c.Info);
    auto o = RunDoorstep({"--gas", (Dir / "p.89z").string(), (Dir / "p.nfo").string()});
    ASSERT_EQ(o.Status, 0) << o.Out;
    EXPECT_NE(o.Out.find(c.Holds), std::string::npos) << o.Out;
    if (!Tools)
      continue;
    Bytes Data;
    const std::string Why = Build(Dir, o.Out, Data);
    ASSERT_EQ(Why, "") << o.Out;
    EXPECT_EQ(Data, c.P.Data());
  }
  if (!Tools)
    GTEST_SKIP() << "m68k-linux-gnu-as or -ld not found: the sources are not assembled";
}
