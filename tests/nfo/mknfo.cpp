// Writes the programs on which doorstep-nfo's proposals are checked:
//
//   mknfo OUTDIR
//
// For every NAME below it writes NAME.89z and an empty NAME.nfo; for reach
// also reach-strings.nfo, which asks for strings (the texts are then listed
// as quoted lines, so the data lines differ from one byte each), and
// reach-dump.nfo, which asks for the symbol tables before the listing; for
// register also register-0x.nfo, an entry point at the offset after the
// first call written with 0x, which doorstep reads as the number it is: the
// user says that code starts there, so no stop point is proposed at it.
//
// reach    a main routine that calls through a stored (relocated) pointer and
//          then calls a routine that loops for ever; behind that call stand
//          constants whose first word reads as move.w #imm,d0 with the
//          immediate on a longword RAM-call reference, which stops doorstep;
//          a function named only by a DB92 label; relocated pointers to a
//          text and to a table of words that read as no instruction
// tail     a routine that never returns called last in main, right before a
//          function that a relocated pointer reaches: the trace running
//          into it is right, and no stop point is proposed there
// order    the same call right before a function that only a function
//          reached through a relocated pointer calls: once that entry point
//          is found, the call shows that the trace into it is right, and no
//          stop point is proposed there either
// register a routine that never returns called twice through an address
//          register loaded once with lea, as gcc calls a routine it calls
//          more than once: the first call is followed by a branch target,
//          the second by constants
// gap      a routine that nothing calls between two that end, as the linker
//          keeps an unused function of an object; and constants between
//          routines that decode to instructions running into the next one
// switch   gcc's switch: cmpi.w and bhi bound the case number, a table of
//          word distances right after jmp 2(pc,d0.w) names each case
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"

using namespace fixture;

namespace {

void Write(const std::filesystem::path &Dir, const std::string &Name, const Program &p) {
  WriteFile(Dir / (Name + ".89z"), p.VarFile());
  WriteText(Dir / (Name + ".nfo"), "");
}

Program Reach() {
  Program p;
  p.VarName = "reach";
  p.Main("main");
  p.RamCalls = CallTable{{{0x0010, {"ramref"}}}}; // a longword RAM call
  p.Relocs = {Ref("ptrs"), Ref("ptrs", 4), Ref("ptrs", 8)};
  Blob &b = p.body;
  p.Dinf(std::vector<Db92Name>{{"helper", "helper"}}, std::vector<Db92Name>{{"const", "consts"}});
  b.Label("main");
  b.W(0x41FA).WDisp("ptrs");            // lea ptrs(pc),a0
  b.W(0x2250);                          // movea.l (a0),a1
  b.W(0x4E91);                          // jsr (a1)
  b.W(0x6100).WDisp("fatal");           // bsr.w fatal, which never returns
  b.Label("consts");
  b.W(0x303C);                          // read as move.w #imm,d0 ...
  b.Label("ramref").L(0);               // ... on a longword RAM-call reference
  b.Words({0x0102, 0x0304});
  b.Label("ptrs").LRef("handler").LRef("message").LRef("words");
  b.Label("handler").Words({0x7001, 0x4E75}); // moveq #1,d0; rts
  b.Label("helper").Words({0x7002, 0x4E75});  // moveq #2,d0; rts
  b.Label("fatal").Words({0x7000, 0x60FC});   // moveq #0,d0; bra.s fatal
  b.Label("message").Str("Hello, world");
  b.Fill(1);
  b.Label("words").Words({0xFFFF, 0xFFFF, 0x0000});
  return p;
}

Program Tail() {
  Program p;
  p.VarName = "tail";
  p.Main("main");
  p.Relocs = {Ref("ptr")};
  Blob &b = p.body;
  b.Label("main");
  b.W(0x6100).WDisp("loop");            // bsr.w loop, which never returns
  b.Label("next").Words({0x7003, 0x4E75}); // moveq #3,d0; rts, reached by ptr
  b.Label("loop").W(0x60FE);            // bra.s loop
  b.Label("ptr").LRef("next");
  return p;
}

Program Order() {
  Program p;
  p.VarName = "order";
  p.Main("main");
  p.Relocs = {Ref("ptr")};
  Blob &b = p.body;
  b.Label("main");
  b.W(0x6100).WDisp("loop");               // bsr.w loop, which never returns
  b.Label("inner").Words({0x7004, 0x4E75}); // moveq #4,d0; rts
  b.Label("loop").W(0x60FE);               // bra.s loop
  b.Label("outer").W(0x6100).WDisp("inner").W(0x4E75); // bsr.w inner; rts
  b.Label("ptr").LRef("outer");
  return p;
}

Program Register() {
  Program p;
  p.VarName = "register";
  p.Main("main");
  Blob &b = p.body;
  b.Label("main");
  b.W(0x45FA).WDisp("fatal");              // lea fatal(pc),a2
  b.Words({0x4A40, 0x6702});               // tst.w d0; beq.s skip
  b.W(0x4E92);                             // jsr (a2)
  b.Label("skip").Words({0x7201, 0x4E92}); // moveq #1,d1; jsr (a2)
  b.Label("consts").Words({0x303C, 0x4E75, 0x1234, 0x7FFF});
  b.Label("fatal").W(0x60FE);              // bra.s fatal
  return p;
}

Program Switch() {
  Program p;
  p.VarName = "switch";
  p.Main("main");
  Blob &b = p.body;
  b.Label("main");
  b.Words({0x0C40, 0x0001, 0x6216});       // cmpi.w #1,d0; bhi.s out
  b.Words({0xD040, 0x303B, 0x0006});       // add.w d0,d0; move.w 6(pc,d0.w),d0
  b.Words({0x4EFB, 0x0002});               // jmp 2(pc,d0.w)
  b.Label("table").Words({0x0004, 0x0008}); // case0 - table, case1 - table
  b.Label("case0").Words({0x7000, 0x4E75}); // moveq #0,d0; rts
  b.Label("case1").Words({0x7001, 0x4E75}); // moveq #1,d0; rts
  b.Label("out").W(0x4E75);
  return p;
}

Program Gap() {
  Program p;
  p.VarName = "gap";
  p.Main("main").Exit("exit");
  Blob &b = p.body;
  b.Label("main").W(0x6100).WDisp("last").W(0x4E75); // bsr.w last; rts
  b.Label("unused").Words({0x7005, 0x4E75});         // moveq #5,d0; rts
  b.Label("exit").W(0x4E75);
  b.Label("consts").Words({0x0000, 0x0001, 0x0000, 0x0002}); // ori.b #1,d0 ...
  b.Label("last").W(0x4E75);
  return p;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  const std::filesystem::path Dir = argv[1];
  std::filesystem::create_directories(Dir);
  Write(Dir, "reach", Reach());
  WriteText(Dir / "reach-strings.nfo", "FindStrings =1\n");
  WriteText(Dir / "reach-dump.nfo", "DumpSymbols =1\n");
  Write(Dir, "tail", Tail());
  Write(Dir, "order", Order());
  Write(Dir, "register", Register());
  WriteText(Dir / "register-0x.nfo", "EntryPoint =0x40\n");
  Write(Dir, "switch", Switch());
  Write(Dir, "gap", Gap());
  return 0;
}
