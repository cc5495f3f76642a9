// Writes the seed inputs of the fuzzing target into a folder: programs and
// libraries made with the test fixture builder, each followed by the
// separator and an info file, so that the fuzzer starts from files that reach
// every table of the format, the DB92 block and every instruction row.
//
//   doorstep_fuzz_seeds FOLDER
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"
#include "m68k/disasm.h"

using namespace fixture;

namespace {

const std::string Separator = "\n--nfo--\n";

int Written = 0;

void Seed(const std::filesystem::path &Folder, const std::string &Name, const Bytes &VarFile,
          const std::string &Info) {
  Bytes Input = VarFile;
  Input.insert(Input.end(), Separator.begin(), Separator.end());
  Input.insert(Input.end(), Info.begin(), Info.end());
  WriteFile(Folder / ("seed-" + Name), Input);
  ++Written;
}

// A program with every table, one entry each, whose main routine uses the
// stored references: a ROM call through jsr, a RAM call as a word, a
// relocated longword, a library function, a BSS reference.
Program EveryTable() {
  Program p;
  p.Main("main").Exit("exit");
  p.Comment = Ref("comment");
  p.Libraries = {{"mylib", {{1, {Ref("main", 2)}}, {3, {}}}}, {"gfx", {}, 0xFFFF}};
  p.RomCalls = CallTable{{{0x2A, {Ref("main", 8)}}, {0x1234, {"romdata"}}}};
  p.RamCalls = CallTable{{{0x8005, {Ref("main", 14)}}, {0x4005, {"ramdata"}}}};
  p.Relocs = {Ref("main", 20), "relocdata"};
  p.Bss = BssTable{0x40, {Ref("main", 26), "bssdata"}};
  p.body.Label("main")
      .W(0x4EB9).L(0)          // jsr mylib@0001
      .W(0x4EB9).L(0)          // jsr _ROM_CALL_02A
      .W(0x3038).W(0)          // move.w _RAM_CALL_005,d0
      .W(0x4EB9).LRef("sub")   // jsr sub (relocated)
      .W(0x41F9).L(0x10)       // lea BSS0010,a0
      .W(0x6100).WDisp("sub")  // bsr.w sub
      .W(0x6700).WDisp("exit") // beq.w exit
      .W(0x4E75);
  p.body.Label("sub").W(0x7001).W(0x4E75);
  p.body.Label("exit").W(0x4E75);
  p.body.Label("comment").Str("A comment text");
  p.body.Label("romdata").L(0).Label("ramdata").L(0).Label("relocdata").LRef("comment");
  p.body.Label("bssdata").L(0x20);
  p.TrailerWords = {0x1234, 0x5678};
  return p;
}

Program Db92() {
  Program p;
  p.Main("main");
  p.body.Label("data1").W(0x1234).Label("data2").B(0x56).B(0);
  p.Dinf(std::vector<Db92Name>{{"start", "main"}, {"loop", "loop", std::nullopt, 3}},
         std::vector<Db92Name>{{"counter", "data1"}, {"value", "data2", std::nullopt, 0, 2}});
  p.body.Label("main").W(0x7000).Label("loop").W(0x5240).W(0x66FC).W(0x4E75);
  return p;
}

Program LibraryWithExports() {
  Program p;
  p.Library();
  p.VarName = "mathlib";
  p.Exports = std::vector<Ref>{"f0", "f1"};
  p.StartBlockWords = {0x1234, 0x5678};
  p.body.Label("f0").W(0xD081).W(0x4E75);
  p.body.Label("f1").W(0x4CDF).W(0x0303).W(0x4E75); // movem.l (a7)+,d0-d1/a0-a1
  return p;
}

// Every row of the instruction table: its pattern, then three extension
// words, in one routine that the tracer follows while the flow goes on.
Program EveryInstruction() {
  Program p;
  p.Main("main");
  p.body.Label("main");
  for (const sInstructionList &Row : InstructionsTable)
    p.body.W(Row.CleanOpcode).Words({0x0010, 0x0020, 0x0030});
  p.body.W(0x4E75);
  return p;
}

Program Strings() {
  Program p;
  p.Main("main");
  p.body.Label("main").W(0x41FA).WDisp("text").W(0x4E75); // lea text(pc),a0
  p.body.Label("text").Str("Hello, world").Label("quote").Str("say \"hi\"");
  return p;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path Folder = argv[1];
  std::filesystem::create_directories(Folder);

  const std::string AllKeys =
      "EntryPoint =30\nStopPoint = 40\nFindStrings =1\nDumpSymbols =0\n";
  Seed(Folder, "every-table", EveryTable().VarFile(), AllKeys);
  Seed(Folder, "every-table-plain", EveryTable().VarFile(), "");
  Seed(Folder, "db92", Db92().VarFile(), "DumpSymbols =1\n");
  Seed(Folder, "library", LibraryWithExports().VarFile(), "EntryPoint =4C\n");
  Seed(Folder, "instructions", EveryInstruction().VarFile(), "");
  Seed(Folder, "strings", Strings().VarFile(), "FindStrings =1\n");

  Program Empty;
  Seed(Folder, "empty-program", Empty.VarFile(), "entrypoint =1\nEntryPoint=2\n");
  Program JmpAfterStart; // the 4 bytes after a program's StartBlock belong to it
  JmpAfterStart.Main("main");
  JmpAfterStart.body.W(0x4EF9).W(0).Label("main").W(0x4E71).W(0x4E75);
  Seed(Folder, "jmp-after-startblock", JmpAfterStart.VarFile(), "");
  std::printf("%d seeds written to %s\n", Written, Folder.c_str());
  return 0;
}
