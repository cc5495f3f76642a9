// Writes the example programs of examples/ from their descriptions below, so
// that they can be rebuilt and checked byte for byte:
//
//   mkexamples OUTDIR
//
// hello     a program: main and exit routines, short and long branches and
//           calls, a loop, a string, data bytes, and a routine that only the
//           info file names (with a stop point in front of data that looks
//           like code)
// mathlib   a library of two exported functions, with a relocation, a BSS
//           area and DB92 debugger names
// usemath   a program that imports mathlib's functions and uses ROM calls, a
//           word and a longword RAM call, relocations and BSS
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"

using namespace fixture;

namespace {

// 8-bit branch displacements, filled in once the body is laid out: the byte
// after the opcode's high byte holds Target - (opcode offset + 2).
struct ShortBranches {
  std::vector<std::pair<std::size_t, std::string>> At;

  void Add(Blob &b, std::uint8_t OpHigh, const std::string &Target) {
    At.push_back({b.Here(), Target});
    b.B(OpHigh).B(0);
  }
  void Resolve(Blob &b) const {
    for (const auto &[Pos, Target] : At)
      b.Data.at(Pos + 1) = static_cast<std::uint8_t>(b.Labels.at(Target) - (Pos + 2));
  }
};

void Write(const std::filesystem::path &Dir, const std::string &Name, const Program &p,
           const std::string &Info) {
  WriteFile(Dir / (Name + ".89z"), p.VarFile());
  WriteText(Dir / (Name + ".nfo"), Info);
}

std::string Hex(unsigned v) {
  char s[8];
  std::snprintf(s, sizeof s, "%X", v);
  return s;
}

void Hello(const std::filesystem::path &Dir) {
  Program p;
  p.VarName = "hello";
  p.Comment = Ref("comment");
  p.Main("main").Exit("exit");
  Blob &b = p.body;
  ShortBranches s;
  b.Label("comment").Str("Hello example");             // the comment
  b.Label("main").Words({0x48E7, 0x1020});             // movem.l d3/a2,-(a7)
  b.W(0x45FA).WDisp("msg");                            // lea msg(pc),a2
  b.W(0x7604);                                         // moveq #4,d3
  b.Label("loop").W(0x101A);                           // move.b (a2)+,d0
  s.Add(b, 0x61, "putc");                              // bsr.s putc
  b.W(0x51CB).WDisp("loop");                           // dbf d3,loop
  b.W(0x6100).WDisp("wait");                           // bsr.w wait
  b.W(0x4A40);                                         // tst.w d0
  s.Add(b, 0x67, "done");                              // beq.s done
  b.W(0x41FA).WDisp("table");                          // lea table(pc),a0
  b.Words({0x3028, 0x0002});                           // move.w 2(a0),d0
  b.W(0x6000).WDisp("done");                           // bra.w done
  b.Label("done").Words({0x4CDF, 0x0408});             // movem.l (a7)+,d3/a2
  b.W(0x4E75);                                         // rts
  b.Label("putc").Words({0x0240, 0x00FF});             // andi.w #$FF,d0
  b.W(0x3F00);                                         // move.w d0,-(a7)
  b.W(0x548F);                                         // addq.l #2,a7
  b.W(0x4E75);                                         // rts
  b.Label("wait").W(0x7000).W(0x4E75);                 // moveq #0,d0 ; rts
  b.Label("exit").W(0x4E75);                           // rts
  b.Label("msg").Str("Hello");
  b.Label("table").Words({0x0001, 0x0002, 0x0003});
  b.Label("hidden").Words({0x323C, 0x1234});           // move.w #$1234,d1
  s.Add(b, 0x61, "blob");                              // bsr.s blob
  b.W(0x4E75);                                         // rts
  b.Label("blob").Words({0x4E71, 0x1234});             // data that reads as code
  s.Resolve(b);
  Write(Dir, "hello", p,
        "FindStrings =1\nEntryPoint =" + Hex(p.Offset("hidden")) + "\nStopPoint =" +
            Hex(p.Offset("blob")) + "\n");
}

void MathLib(const std::filesystem::path &Dir) {
  Program p;
  p.Library();
  p.VarName = "mathlib";
  p.CalcFlags = 3;
  p.Main("main");
  p.Relocs = {Ref("ptr")};
  p.Bss = BssTable{8, {Ref("bssref")}};
  p.Exports = std::vector<Ref>{Ref("add"), Ref("mul")};
  Blob &b = p.body;
  p.Dinf(std::vector<Db92Name>{{"mainloop", Ref("main")}, {"addition", Ref("add")}},
         std::vector<Db92Name>{{"lastsum", Ref("ptr")}});
  b.Label("main").W(0x4E75);                           // rts
  b.Label("add").W(0xD081);                            // add.l d1,d0
  b.W(0x23C0).Label("bssref").LRef(4);                 // move.l d0,BSS+4
  b.W(0x4E75);                                         // rts
  b.Label("mul").W(0xC0C1);                            // mulu.w d1,d0
  b.W(0x4E75);                                         // rts
  b.Label("ptr").LRef("add");                          // dc.l add (relocated)
  Write(Dir, "mathlib", p, "");
}

void UseMath(const std::filesystem::path &Dir) {
  Program p;
  p.VarName = "usemath";
  p.Main("main").Exit("exit");
  p.Libraries = {{"mathlib", {{0, {Ref("call0", 2)}}, {1, {Ref("call1", 2)}}}, {}}};
  p.RomCalls = CallTable{{{0x2A, {Ref("rom", 2)}}, {0x1A9, {Ref("rom2", 2)}}}, {}};
  p.RamCalls = CallTable{{{0x8001, {Ref("ramw", 2)}}, {0x0005, {Ref("raml", 2)}}}, {}};
  p.Relocs = {Ref("rel", 2), Ref("vec")};
  p.Bss = BssTable{16, {Ref("bss1", 2), Ref("bss2", 2)}};
  Blob &b = p.body;
  b.Label("main").Words({0x7203, 0x7005});             // moveq #3,d1 ; moveq #5,d0
  b.Label("call0").W(0x4EB9).L(0);                     // jsr mathlib@0000
  b.Label("call1").W(0x4EB9).L(0);                     // jsr mathlib@0001
  b.Label("bss1").W(0x23C0).L(0);                      // move.l d0,BSS0000
  b.Label("rom").W(0x4EB9).L(0);                       // jsr _ROM_CALL_02A
  b.Label("ramw").W(0x3038).W(0);                      // move.w _RAM_CALL_001,d0
  b.Label("raml").W(0x207C).L(0);                      // movea.l #_RAM_CALL_005,a0
  b.Label("rel").W(0x41F9).LRef("text");               // lea text,a0
  b.Label("bss2").W(0x2239).LRef(8);                   // move.l BSS0008,d1
  b.Label("rom2").W(0x4EB9).L(0);                      // jsr _ROM_CALL_1A9
  b.W(0x4E75);                                         // rts
  b.Label("exit").W(0x4E75);                           // rts
  b.Label("vec").LRef("exit");                         // dc.l exit (relocated)
  b.Label("text").Str("usemath");
  Write(Dir, "usemath", p, "FindStrings =1\n");
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkexamples OUTDIR\n");
    return 2;
  }
  std::filesystem::path Dir = argv[1];
  std::filesystem::create_directories(Dir);
  Hello(Dir);
  MathLib(Dir);
  UseMath(Dir);
  return 0;
}
