// Writes the programs that the round-trip tests disassemble and assemble
// again:
//
//   mkroundtrip OUTDIR
//
// For every NAME below it writes NAME.89z and NAME.nfo; for the program of
// forms that GNU as does not read back as the listing spells them, also
// NAME.expect, how doorstep-gas writes each of those lines (an offset,
// instruction, words, inside or label, a note) for tools/roundtrip --expect,
// and NAME-stale.expect, the same with one line claimed wrongly.
//
// instructions  every row of the instruction table, in table order, in forms
//               that reassemble (the rows whose every form fails are in
//               knownforms), and words that no row describes
// branches      every condition of the short and long conditional branches,
//               of the decrement-and-branch and the set-on-condition forms,
//               bra.w and bsr.w in their two-word form, calls and jumps
// addressing    every addressing mode as source and as destination, the
//               index registers and sizes, absolute short and long
//               addresses, PC-relative targets before and after, immediates
//               of every width, register lists in both orders
// references    a program with every table: imports from two libraries,
//               ROM calls, word and longword RAM calls, relocations and BSS
//               used in code and in data, an empty DB92 label table, strings,
//               data bytes, the hidden start of the body and trailer words
// library       a library: exports, DB92 label and variable tables, start
//               block words, relocations, BSS, an import and a ROM call
// ramstop       a program that doorstep lists only with a StopPoint, which
//               doorstep-gas finds (the expected record in ramstop.stop)
// knownforms    the listing forms that GNU as cannot read back or reads as
//               other bytes, each at its own offset, overlapping lines and
//               code at an odd offset
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"

using namespace fixture;

namespace {

// 8-bit branch displacements, filled in once the body is laid out: the low
// byte of the opcode holds Target - (opcode offset + 2).
class ShortBranches {
public:
  void Add(Blob &b, std::uint8_t OpHigh, const std::string &Target) {
    At.push_back({b.Here(), Target});
    b.B(OpHigh).B(0);
  }
  void Resolve(Blob &b) const {
    for (const auto &[Pos, Target] : At) {
      const long d = static_cast<long>(b.Labels.at(Target)) - static_cast<long>(Pos + 2);
      if (d == 0 || d < -128 || d > 127)
        throw std::logic_error("short branch out of reach: " + Target);
      b.Data.at(Pos + 1) = static_cast<std::uint8_t>(d);
    }
  }

private:
  std::vector<std::pair<std::size_t, std::string>> At;
};

// The differences that a listing is expected to show, by the body label of
// the line.
struct Expected {
  std::string Label;
  std::string Kind; // instruction, words, inside (not written: in the line before) or label
  std::string Note;
};

void Write(const std::filesystem::path &Dir, const std::string &Name, const Program &p,
           const std::string &Info, const std::vector<Expected> &Known = {}) {
  WriteFile(Dir / (Name + ".89z"), p.VarFile());
  WriteText(Dir / (Name + ".nfo"), Info);
  if (Known.empty())
    return;
  std::string Text = "# " + Name + ": how doorstep-gas writes the listing's forms\n";
  char Offset[8];
  for (const auto &e : Known) {
    std::snprintf(Offset, sizeof Offset, "$%04X", p.Offset(e.Label));
    Text += std::string(Offset) + " " + e.Kind + " " + e.Note + "\n";
  }
  WriteText(Dir / (Name + ".expect"), Text);
  // One line claimed wrongly: the first line of main stays an instruction.
  std::snprintf(Offset, sizeof Offset, "$%04X", p.Offset("main"));
  WriteText(Dir / (Name + "-stale.expect"),
            Text + std::string(Offset) + " words wrong: the first line of main\n");
}

void Instructions(const std::filesystem::path &Dir) {
  Program p;
  p.VarName = "instr";
  p.Main("main");
  Blob &b = p.body;
  ShortBranches s;
  b.Label("main");
  b.Words({0x003C, 0x0012});         // 0   ori #$12,ccr
  b.Words({0x007C, 0x0700});         // 1   ori #$700,sr
  b.Words({0x0000, 0x0012});         // 2   ori.b #$12,d0
  b.Words({0x0050, 0x1234});         //     ori.w #$1234,(a0)
  b.Words({0x0081, 0x1234, 0x5678}); //     ori.l #$12345678,d1
  b.Words({0x023C, 0x001E});         // 3   andi #$1E,ccr
  b.Words({0x027C, 0xF8FF});         // 4   andi #$FFFFF8FF,sr
  b.Words({0x0240, 0x00FF});         // 5   andi.w #$FF,d0
  b.Words({0x0480, 0x0000, 0x0001}); // 6   subi.l #$1,d0
  b.Words({0x0618, 0x0001});         // 7   addi.b #$1,(a0)+
  b.Words({0x0800, 0x0003});         // 8   btst #$3,d0
  b.Words({0x0850, 0x0001});         // 9   bchg #$1,(a0)
  b.Words({0x0881, 0x0002});         // 10  bclr #$2,d1
  b.Words({0x08E1, 0x0007});         // 11  bset #$7,-(a1)
  b.Words({0x0A3C, 0x0001});         // 12  eori #$1,ccr
  b.Words({0x0A7C, 0x0700});         // 13  eori #$700,sr
  b.Words({0x0A42, 0xFF00});         // 14  eori.w #$FFFFFF00,d2
  b.Words({0x0C00, 0x0041});         // 15  cmpi.b #$41,d0
  b.W(0x0300);                       // 16  btst d1,d0
  b.Words({0x013C, 0x0012});         //     btst d0,#$12
  b.W(0x0141);                       // 17  bchg d0,d1
  b.W(0x0591);                       // 18  bclr d2,(a1)
  b.W(0x07C4);                       // 19  bset d3,d4
  b.W(0x1001);                       // 20  move.b d1,d0
  b.W(0x1318);                       //     move.b (a0)+,-(a1)
  b.W(0x2040);                       // 21  movea.l d0,a0
  b.W(0x2200);                       // 22  move.l d0,d1
  b.W(0x3250);                       // 23  movea.w (a0),a1
  b.W(0x3280);                       // 24  move.w d0,(a1)
  b.W(0x4000);                       // 25  negx.b d0
  b.W(0x4090);                       //     negx.l (a0)
  b.W(0x40C0);                       // 26  move.w sr,d0
  b.W(0x4240);                       // 27  clr.w d0
  b.W(0x4481);                       // 28  neg.l d1
  b.W(0x4610);                       // 30  not.b (a0)
  b.W(0x46C0);                       // 31  move.w d0,sr
  b.W(0x4800);                       // 32  nbcd.b d0
  b.W(0x4850);                       // 34  pea (a0)
  b.Words({0x4868, 0x0004});         //     pea 4(a0)
  b.W(0x4880);                       // 35  ext.w d0
  b.Words({0x48A7, 0xC000});         // 36  movem.w d0/d1,-(a7)
  b.Words({0x4891, 0x0101});         //     movem.w d0/a0,(a1)
  b.W(0x48C1);                       // 37  ext.l d1
  b.Words({0x48E7, 0xE002});         // 38  movem.l d0/d1/d2/a6,-(a7)
  b.W(0x4A00);                       // 39  tst.b d0
  b.W(0x4A90);                       //     tst.l (a0)
  b.Words({0x4C9F, 0x0003});         // 40  movem.w (a7)+,d0/d1
  b.Words({0x4CDF, 0x4007});         // 41  movem.l (a7)+,d0/d1/d2/a6
  b.Words({0x4CEE, 0x0003, 0x0008}); //     movem.l 8(a6),d0/d1
  b.W(0x4E4F);                       // 42  trap #$F
  b.Words({0x4E56, 0xFFF0});         // 43  link a6,#$FFFFFFF0
  b.W(0x4E5E);                       // 44  unlk a6
  b.W(0x4E60);                       // 45  move.l a0,usp
  b.W(0x4E69);                       // 46  move.l usp,a1
  b.W(0x4E70);                       // 47  reset
  b.W(0x4E71);                       // 48  nop
  b.W(0x4E73);                       // 50  rte
  b.W(0x4E76);                       // 53  trapv
  b.W(0x4E77);                       // 54  rtr
  b.W(0x4AFC);                       //     no row: dc.w $4AFC ; Illegal
  b.W(0xA000);                       //     no row: dc.w $A000 ; Illegal
  b.W(0x4E90);                       // 55  jsr (a0)
  b.W(0x4EBA).WDisp("sub");          //     jsr sub(pc)
  b.W(0x4390);                       // 56  chk.w (a0),d1
  b.W(0x43D0);                       // 58  lea (a0),a1
  b.W(0x41FA).WDisp("data");         //     lea data(pc),a0
  b.W(0x5248);                       // 59  addq.w #$1,a0
  b.W(0x5000);                       // 60  addq.b #$8,d0
  b.W(0x558F);                       // 61  subq.l #$2,a7
  b.W(0x5350);                       // 62  subq.w #$1,(a0)
  b.W(0x51C8).WDisp("main");         // 63  dbf d0,main
  b.W(0x50C0);                       // 64  st d0
  b.W(0x52D0);                       //     shi (a0)
  b.W(0x6100).WDisp("sub");          // 65  bsr.w sub (two data words)
  s.Add(b, 0x61, "sub");             // 66  bsr.s sub
  b.W(0x6700).WDisp("next");         // 67  beq.w next
  s.Add(b, 0x66, "next");            // 68  bne.s next
  b.W(0x4E71);
  b.Label("next");
  b.W(0x70FF);                       // 69  moveq.l #$FFFFFFFF,d0
  b.W(0x8050);                       // 70  or.w (a0),d0
  b.W(0x80C1);                       // 71  divu.w d1,d0
  b.W(0x8101);                       // 72  sbcd.b d1,d0
  b.W(0x8109);                       // 73  sbcd.b -(a1),-(a0)
  b.W(0x8110);                       // 74  or.b d0,(a0)
  b.W(0x8150);                       // 75  or.w d0,(a0)
  b.W(0x8198);                       // 76  or.l d0,(a0)+
  b.W(0x83D0);                       // 77  divs.w (a0),d1
  b.W(0x9081);                       // 78  sub.l d1,d0
  b.W(0x90C0);                       // 79  suba.w d0,a0
  b.W(0x9101);                       // 80  subx.b d1,d0
  b.W(0x9149);                       // 81  subx.w -(a1),-(a0)
  b.W(0x9151);                       // 82  sub.w d0,(a1)
  b.W(0x91C9);                       // 83  suba.l a1,a0
  b.W(0xB041);                       // 84  cmp.w d1,d0
  b.W(0xB0C0);                       // 85  cmpa.w d0,a0
  b.W(0xB1C0);                       // 86  cmpa.l d0,a0
  b.W(0xB109);                       // 87  cmpm.b (a1)+,(a0)+
  b.W(0xB101);                       // 88  eor.b d0,d1
  b.W(0xC041);                       // 89  and.w d1,d0
  b.W(0xC0C1);                       // 90  mulu.w d1,d0
  b.W(0xC101);                       // 91  abcd.b d1,d0
  b.W(0xC109);                       // 92  abcd.B -(a1),-(a0)
  b.W(0xC110);                       // 93  and.b d0,(a0)
  b.W(0xC141);                       // 94  exg.l d0,d1
  b.W(0xC149);                       // 95  exg.l a0,a1
  b.W(0xC150);                       // 96  and.w d0,(a0)
  b.W(0xC188);                       // 97  exg.l d0,a0
  b.W(0xC190);                       // 98  and.l d0,(a0)
  b.W(0xC1C1);                       // 99  muls.w d1,d0
  b.W(0xD001);                       // 100 add.b d1,d0
  b.W(0xD0C0);                       // 101 adda.w d0,a0
  b.W(0xD181);                       // 102 addx.l d1,d0
  b.W(0xD109);                       // 103 addx.b -(a1),-(a0)
  b.W(0xD150);                       // 104 add.w d0,(a0)
  b.W(0xD1C0);                       // 105 adda.l d0,a0
  b.W(0xE340);                       // 106 asl.w #$1,d0
  b.W(0xE081);                       //     asr.l #$8,d1
  b.W(0xE508);                       // 107 lsl.b #$2,d0
  b.W(0xE648);                       //     lsr.w #$3,d0
  b.W(0xE392);                       // 108 roxl.l #$1,d2
  b.W(0xE850);                       //     roxr.w #$4,d0
  b.W(0xE958);                       // 109 rol.w #$4,d0
  b.W(0xE218);                       //     ror.b #$1,d0
  b.W(0xE360);                       // 110 asl.w d1,d0
  b.W(0xE4AB);                       // 111 lsr.l d2,d3
  b.W(0xE330);                       // 112 roxl.b d1,d0
  b.W(0xE278);                       // 113 ror.w d1,d0
  b.W(0xE1D0);                       // 114 asl.w (a0)
  b.W(0xE0D0);                       //     asr.w (a0)
  b.W(0xE2D8);                       // 115 lsr.w (a0)+
  b.W(0xE5E0);                       // 116 roxl.w -(a0)
  b.Words({0xE6E8, 0x0004});         // 117 ror.w 4(a0)
  b.W(0x4EFA).WDisp("tail");         // 57  jmp tail(pc)
  b.Label("sub").W(0x4E75);          // 52  rts
  b.Label("tail");
  s.Add(b, 0x60, "sub");             // 68  bra.s sub
  b.Label("data").Words({0x0001, 0x0203});
  s.Resolve(b);
  Write(Dir, "instructions", p, "");
}

void Branches(const std::filesystem::path &Dir) {
  Program p;
  p.VarName = "branch";
  p.Main("main");
  Blob &b = p.body;
  ShortBranches s;
  b.Label("main").W(0x4E71);
  for (unsigned cc = 2; cc < 16; ++cc) // bhi.s ... ble.s back to main
    s.Add(b, static_cast<std::uint8_t>(0x60 | cc), "main");
  for (unsigned cc = 2; cc < 16; ++cc) // bhi.w ... ble.w back to main
    b.W(static_cast<std::uint16_t>(0x6000 | cc << 8)).WDisp("main");
  b.W(0x6600).WDisp("ahead");          // bne.w ahead
  s.Add(b, 0x67, "ahead");             // beq.s ahead
  for (unsigned cc = 0; cc < 16; ++cc) // dbt, dbf, dbhi ... dble on d0-d7
    b.W(static_cast<std::uint16_t>(0x50C8 | cc << 8 | (cc & 7))).WDisp("main");
  for (unsigned cc = 0; cc < 16; ++cc) // st, sf, shi ... sle in several modes
    b.W(static_cast<std::uint16_t>(0x50C0 | cc << 8 | (cc % 5 == 0 ? 0x10 : cc & 7)));
  b.Label("ahead");
  s.Add(b, 0x61, "sub");               // bsr.s sub
  b.W(0x6100).WDisp("sub");            // bsr.w sub
  b.W(0x6100).WDisp("main");           // bsr.w main, backwards
  b.W(0x6000).WDisp("far");            // bra.w far
  b.Label("sub").W(0x4E75);            // rts
  b.Label("far");
  b.W(0x4EBA).WDisp("sub");            // jsr sub(pc)
  b.W(0x4EFA).WDisp("last");           // jmp last(pc)
  b.Label("last");
  b.W(0x6000).WDisp("sub");            // bra.w sub, backwards
  s.Resolve(b);
  Write(Dir, "branches", p, "");
}

void Addressing(const std::filesystem::path &Dir) {
  Program p;
  p.VarName = "modes";
  p.Main("main");
  Blob &b = p.body;
  b.Label("before").Words({0x1234, 0x5678}); // data before the code
  b.Label("main");
  // move.w <ea>,d0 with every source mode
  b.W(0x3001);                               // d1
  b.W(0x3009);                               // a1
  b.W(0x3011);                               // (a1)
  b.W(0x3019);                               // (a1)+
  b.W(0x3021);                               // -(a1)
  b.Words({0x3029, 0x0004});                 // 4(a1)
  b.Words({0x3029, 0xFFFC});                 // -4(a1)
  b.Words({0x3031, 0x2004});                 // 4(a1,d2.w)
  b.Words({0x3031, 0xB8FE});                 // -2(a1,a3.l)
  b.Words({0x3031, 0x7880});                 // -128(a1,d7.l)
  b.Words({0x3038, 0x1234});                 // $1234 (absolute short)
  b.Words({0x3038, 0x8000});                 // $8000
  b.Words({0x3039, 0x0012, 0x3456});         // $123456 (absolute long)
  b.Words({0x3039, 0x0000, 0x0010});         // $10, long although it fits a word
  b.W(0x303A).WDisp("before");               // before(pc), backwards
  b.W(0x303A).WDisp("after");                // after(pc), forwards
  b.Words({0x303B, 0x1006});                 // 6(pc,d1.w)
  b.Words({0x303B, 0xA8F8});                 // -8(pc,a2.l)
  b.Words({0x303C, 0x8000});                 // #$8000
  b.Words({0x103C, 0x0080});                 // move.b #$80,d0
  b.Words({0x203C, 0xFFFF, 0xFFFF});         // move.l #$FFFFFFFF,d0
  b.Words({0x203C, 0x0000, 0x0001});         // move.l #$1,d0, not moveq
  b.Words({0x2C7C, 0x0000, 0x0000});         // movea.l #$0,a6
  // move.w d0,<ea> with every destination mode
  b.W(0x3200);                               // d1
  b.W(0x3280);                               // (a1)
  b.W(0x32C0);                               // (a1)+
  b.W(0x3300);                               // -(a1)
  b.Words({0x3340, 0x0004});                 // 4(a1)
  b.Words({0x3380, 0x2804});                 // 4(a1,d2.l)
  b.Words({0x31C0, 0x1234});                 // $1234
  b.Words({0x33C0, 0x0012, 0x3456});         // $123456
  b.Words({0x33F8, 0x1234, 0x0012, 0x3456}); // move.w $1234,$123456
  b.Words({0x31F9, 0x0012, 0x3456, 0x1234}); // move.w $123456,$1234
  // the control modes: lea, pea, jsr
  b.W(0x41D0);                               // lea (a0),a0
  b.Words({0x41E8, 0x0004});                 // lea 4(a0),a0
  b.Words({0x41F0, 0x1002});                 // lea 2(a0,d1.w),a0
  b.Words({0x41F8, 0x1234});                 // lea $1234,a0
  b.Words({0x41F9, 0x0012, 0x3456});         // lea $123456,a0
  b.W(0x41FA).WDisp("after");                // lea after(pc),a0
  b.Words({0x41FB, 0x0002});                 // lea 2(pc,d0.w),a0
  b.Words({0x4878, 0x1234});                 // pea $1234
  b.W(0x487A).WDisp("main");                 // pea main(pc)
  b.W(0x4E90);                               // jsr (a0)
  b.Words({0x4EA8, 0x0010});                 // jsr 16(a0)
  b.Words({0x4EB0, 0x0000});                 // jsr 0(a0,d0.w)
  b.Words({0x4EB8, 0x1234});                 // jsr $1234
  b.Words({0x4EB9, 0x0012, 0x3456});         // jsr $123456
  b.W(0x4EBA).WDisp("sub");                  // jsr sub(pc)
  b.Words({0x4EBB, 0x0000});                 // jsr 0(pc,d0.w)
  // register lists, both bit orders, and their addresses
  b.Words({0x48E7, 0xFFFE});                 // movem.l d0-d7/a0-a6,-(a7)
  b.Words({0x4CDF, 0x7FFF});                 // movem.l (a7)+,d0-d7/a0-a6
  b.Words({0x4C90, 0x0001});                 // movem.w (a0),d0
  b.Words({0x48E8, 0x0001, 0x0004});         // movem.l d0,4(a0)
  b.Words({0x48F8, 0x8080, 0x1234});         // movem.l d7/a7,$1234
  b.Words({0x4CF8, 0x0101, 0x1234});         // movem.l $1234,d0/a0
  b.Words({0x4CF9, 0x0003, 0x0012, 0x3456}); // movem.l $123456,d0/d1
  b.W(0x4CFA).W(0x0003).WDisp("after");      // movem.l after(pc),d0/d1
  b.Words({0x4CFB, 0x0003, 0x0002});         // movem.l 2(pc,d0.w),d0/d1
  // immediates of every width, at their limits
  b.Words({0x0000, 0x007F});                 // ori.b #$7F,d0
  b.Words({0x0040, 0x8000});                 // ori.w #$FFFF8000,d0
  b.Words({0x0640, 0xFFFF});                 // addi.w #$FFFFFFFF,d0
  b.Words({0x0C80, 0x8000, 0x0000});         // cmpi.l #$80000000,d0
  b.Words({0x0C79, 0x1234, 0x0012, 0x3456}); // cmpi.w #$1234,$123456
  b.W(0x7080);                               // moveq.l #$FFFFFF80,d0
  b.W(0x707F);                               // moveq.l #$7F,d0
  b.W(0x5E80);                               // addq.l #$7,d0
  b.W(0x4E75);                               // rts
  b.Label("sub").W(0x4E75);                  // rts
  b.Label("after").Words({0x0001, 0x0002});
  Write(Dir, "addressing", p, "");
}

void References(const std::filesystem::path &Dir) {
  Program p;
  p.VarName = "refs";
  p.CalcFlags = 1;
  p.Comment = Ref("comment");
  p.Main("main").Exit("exit");
  p.Libraries = {
      {"mathlib", {{0, {Ref("call0", 2), Ref("call0b", 2)}}, {3, {Ref("lea3", 2)}}}, {}},
      {"gfx", {{1, {Ref("gfxdata")}}}, {}},
  };
  p.RomCalls = CallTable{{{0x2A, {Ref("rom", 2), Ref("romdata")}}, {0x1A9, {Ref("rom2", 2)}}}, {}};
  p.RamCalls = CallTable{{{0x8001, {Ref("ramw", 2), Ref("ramimm", 2), Ref("ramwdata")}},
                          {0x0005, {Ref("raml", 2), Ref("ramldata")}},
                          {0x4003, {Ref("raml2", 2)}}},
                         {}};
  p.Relocs = {Ref("lea", 2), Ref("imm", 2), Ref("pea", 2), Ref("jsr", 2), Ref("reldata"),
              Ref("reldata2")};
  p.Bss = BssTable{0x40, {Ref("bss0", 2), Ref("bss1", 2), Ref("bss2", 4), Ref("bssdata")}};
  p.TrailerWords = {0x1234, 0x5678};
  Blob &b = p.body;
  // A body that starts with 0x4E: the format takes these four bytes.
  b.Words({0x4E75, 0x0000});
  b.Label("comment").Str("References!"); // code stays at even offsets
  p.Dinf(std::vector<Db92Name>{}, std::nullopt); // an empty DB92 label table
  b.Label("main");
  b.Label("call0").W(0x4EB9).L(0);          // jsr mathlib@0000
  b.Label("call0b").W(0x4EB9).L(0);         // jsr mathlib@0000
  b.Label("lea3").W(0x43F9).L(0);           // lea mathlib@0003,a1
  b.Label("rom").W(0x4EB9).L(0);            // jsr _ROM_CALL_02A
  b.Label("rom2").W(0x2079).L(0);           // movea.l _ROM_CALL_1A9,a0
  b.Label("ramw").W(0x3038).W(0);           // move.w _RAM_CALL_001,d0
  b.Label("ramimm").W(0x323C).W(0);         // move.w #_RAM_CALL_001,d1
  b.Label("raml").W(0x207C).L(0);           // movea.l #_RAM_CALL_005,a0
  b.Label("raml2").W(0x4EB9).L(0);          // jsr _RAM_CALL_003
  b.Label("lea").W(0x41F9).LRef("hello");   // lea hello,a0
  b.Label("imm").W(0x203C).LRef("quote");   // move.l #quote,d0
  b.Label("pea").W(0x4879).LRef("table");   // pea table
  b.Label("jsr").W(0x4EB9).LRef("routine"); // jsr routine
  b.Label("bss0").W(0x23C0).LRef(0);        // move.l d0,BSS0000
  b.Label("bss1").W(0x2239).LRef(0x10);     // move.l BSS0010,d1
  b.Label("bss2").Words({0x33FC, 0x1234}).LRef(0x10); // move.w #$1234,BSS0010
  b.W(0x41FA).WDisp("apostrophe");          // lea apostrophe(pc),a0
  b.W(0x41FA).WDisp("accent");              // lea accent(pc),a0
  b.W(0x41FA).WDisp("short");               // lea short(pc),a0
  b.W(0x4E75);                              // rts
  b.Label("routine").W(0x4E75);             // rts
  b.Label("exit").W(0x4E75);                // rts
  b.Label("table");
  b.Label("reldata").LRef("exit");          // dc.l exit
  b.Label("reldata2").LRef("hello");        // dc.l hello
  b.Label("bssdata").LRef(0x20);            // dc.l BSS0020
  b.Label("gfxdata").L(0);                  // dc.l gfx@0001
  b.Label("romdata").L(0);                  // dc.l _ROM_CALL_02A
  b.Label("ramwdata").W(0);                 // dc.w _RAM_CALL_001
  b.Label("ramldata").L(0);                 // dc.l _RAM_CALL_005
  b.Raw({0x00, 0x4E, 0xFF, 0x7F, 0x22});    // single bytes
  b.Label("hello").Str("Hello, world");
  b.Label("apostrophe").Str("it's here");
  b.Label("accent").Str("caf\xE9 au lait");
  b.Label("short").Str("abcd");            // four characters: bytes
  b.Label("quote").Str("say \"hi\"");      // a double quote: bytes
  b.B(0);
  Write(Dir, "references", p, "FindStrings =1\n");
}

void Library(const std::filesystem::path &Dir) {
  Program p;
  p.Library();
  p.VarName = "mylib";
  p.Main("main");
  p.StartBlockWords = {0x0102, 0x0304};
  p.Libraries = {{"mathlib", {{2, {Ref("imp", 2)}}}, {}}};
  p.RomCalls = CallTable{{{0x12, {Ref("rom", 2)}}}, {}};
  p.Relocs = {Ref("ptr"), Ref("jsr", 2)};
  p.Bss = BssTable{12, {Ref("bss", 2)}};
  p.Exports = std::vector<Ref>{Ref("add"), Ref("neg")};
  Blob &b = p.body;
  // Names whose entries add up to an even length: code stays at even offsets.
  p.Dinf(std::vector<Db92Name>{{"start_", Ref("main")}, {"plus", Ref("add")}},
         std::vector<Db92Name>{{"counter", Ref("ptr"), std::nullopt, 0, 1},
                               {"odd", Ref("odd")}});
  b.Label("main");
  b.Label("jsr").W(0x4EB9).LRef("add");     // jsr plus
  b.Label("imp").W(0x4EB9).L(0);            // jsr mathlib@0002
  b.Label("rom").W(0x4EB9).L(0);            // jsr _ROM_CALL_012
  b.W(0x4E75);                              // rts
  b.Label("add").W(0xD081);                 // add.l d1,d0
  b.Label("bss").W(0x23C0).LRef(8);         // move.l d0,BSS0008
  b.W(0x4E75);                              // rts
  b.Label("neg").W(0x4480).W(0x4E75);       // neg.l d0 ; rts
  b.Label("ptr").LRef("add");               // dc.l plus
  b.Label("odd").B(0x55);
  Write(Dir, "library", p, "");
}

void KnownForms(const std::filesystem::path &Dir) {
  Program p;
  p.Library();
  p.VarName = "known";
  p.Main("main");
  p.Exports = std::vector<Ref>{Ref("export")};
  Blob &b = p.body;
  ShortBranches s;
  // A DB92 name that is also the export's name: two labels of one name.
  p.Dinf(std::vector<Db92Name>{{"known@0000", Ref("export")}}, std::nullopt);
  b.Label("main");
  b.Label("swap").W(0x4840);                  // swap.l d0
  b.Label("ccr").W(0x44C0);                   // move.b d0,ccr
  b.Label("stop").Words({0x4E72, 0x2700});    // stop #$2700
  b.Label("movem").Words({0x48E7, 0x0000});   // movem.l ,-(a7)
  b.Label("byteimm").Words({0x0000, 0x0080}); // ori.b #$FFFFFF80,d0
  b.Label("ccrimm").Words({0x023C, 0x00FE});  // andi #$FFFFFFFE,ccr
  b.Label("highbyte").Words({0x103C, 0x1234}); // move.b #$34,d0
  b.Label("negbyte").Words({0x10BC, 0xFFC0}); // move.b #$C0,(a0): gcc's #-64
  b.Label("zerodisp").Words({0x302E, 0x0000}); // move.w 0(a6),d0
  b.Label("index").Words({0x3031, 0x2704});   // move.w 4(a1,d2.w),d0
  b.Label("or").Words({0x807C, 0x1234});      // or.w #$1234,d0
  b.Label("sub").Words({0x907C, 0x1234});     // sub.w #$1234,d0
  b.Label("cmp").Words({0xB07C, 0x1234});     // cmp.w #$1234,d0
  b.Label("and").Words({0xC07C, 0x1234});     // and.w #$1234,d0
  b.Label("add").Words({0xD07C, 0x1234});     // add.w #$1234,d0
  // Words that a 68000 traps on (modes outside what the instruction admits,
  // byte size on an address register, a later processor's rtd): listed as
  // illegal words, each followed by a nop that the trace goes on with.
  b.Label("tst").Words({0x4A48, 0x4E71});       // tst.w a0
  b.Label("rtd").Words({0x4E74, 0x4E71});       // rtd
  b.Label("btstimm").Words({0x083C, 0x4E71});   // btst #n,#imm
  b.Label("bsetpc").Words({0x01FA, 0x4E71});    // bset d0,d16(pc)
  b.Label("addqb").Words({0x5208, 0x4E71});     // addq.b #$1,a0
  b.Label("lea").Words({0x41D8, 0x4E71});       // lea (a0)+,a0
  b.Label("movemto").Words({0x48D8, 0x4E71});   // movem.l <list>,(a0)+
  b.Label("subb").Words({0x9008, 0x4E71});      // sub.b a0,d0
  b.Label("eor").Words({0xB13C, 0x4E71});       // eor.b d0,#imm
  // MOVEP, which moves a register to every other byte of memory.
  b.Label("movep").Words({0x01C8, 0x0001});     // movep.l d0,1(a0)
  b.Label("tas").W(0x4AD0);                     // tas (a0)
  b.Label("chk").W(0x4380);                     // chk.w d0,d1
  // A displacement that reaches before the program's start: doorstep names
  // the target modulo 64 KB, a label past the end of the data.
  b.Label("wrap").Words({0x41FA, 0x8000});      // lea Lnnn(pc),a0
  // Overlapping lines: the info file's entry point two bytes into this
  // move.l is traced first (nop, nop), then the flow from main decodes the
  // move.l over them.
  b.Label("overlap").Words({0x203C, 0x4E71, 0x4E71}); // move.l #$4E714E71,d0
  b.Label("skip").Words({0x203C, 0x4E71, 0x4E71}); // move.l #$4E714E71,d0
  b.Label("into");
  s.Add(b, 0x60, "skip2");                    // bra.s into the move above
  b.Label("export").W(0x4E75);                // rts
  // Code at an odd offset, reached from the info file: GNU as puts it there.
  b.B(0x00);
  b.Label("odd").Words({0x4E71, 0x4E75});     // nop, rts
  b.Labels.emplace("skip2", b.Labels.at("skip") + 2);
  b.Labels.emplace("overlap2", b.Labels.at("overlap") + 2);
  b.Labels.emplace("overlap4", b.Labels.at("overlap") + 4);
  s.Resolve(b);
  char Info[64];
  std::snprintf(Info, sizeof Info, "EntryPoint =%X\nEntryPoint =%X\n", p.Offset("overlap2"),
                p.Offset("odd"));
  // How doorstep-gas writes each form: as an instruction that GNU as gives
  // back, or as the line's words where no spelling does.
  Write(Dir, "knownforms", p, Info,
        {
            {"swap", "instruction", "swap.l d0 (4840): written swap"},
            {"ccr", "instruction", "move.b d0,ccr (44C0): written move.w"},
            {"stop", "instruction", "stop #$2700 (4E72 2700)"},
            {"movem", "instruction", "movem.l ,-(a7) (48E7 0000): written with the mask #0"},
            {"byteimm", "instruction", "ori.b #$FFFFFF80,d0 (0000 0080): #0x80 from the word"},
            {"ccrimm", "instruction", "andi #$FFFFFFFE,ccr (023C 00FE): #0xFE from the word"},
            {"highbyte", "words", "move.b #$34,d0 (103C 1234): high byte of a byte immediate"},
            {"negbyte", "instruction", "move.b #$C0,(a0) (10BC FFC0): written #-64"},
            {"zerodisp", "instruction", "move.w 0(a6),d0 (302E 0000): written %a6@(0:w)"},
            {"index", "words", "4(a1,d2.w) (3031 2704): index word bits 8-10"},
            {"or", "words", "or.w #$1234,d0 (807C): as writes ori"},
            {"sub", "words", "sub.w #$1234,d0 (907C): as writes subi"},
            {"cmp", "words", "cmp.w #$1234,d0 (B07C): as writes cmpi"},
            {"and", "words", "and.w #$1234,d0 (C07C): as writes andi"},
            {"add", "words", "add.w #$1234,d0 (D07C): as writes addi"},
            {"tst", "words", "tst.w a0 (4A48): illegal on the 68000"},
            {"rtd", "words", "rtd (4E74): illegal on the 68000"},
            {"btstimm", "words", "btst #n,#imm (083C): illegal on the 68000"},
            {"bsetpc", "words", "bset d0,L(pc) (01FA): illegal on the 68000"},
            {"addqb", "words", "addq.b #$1,a0 (5208): illegal on the 68000"},
            {"lea", "words", "lea (a0)+,a0 (41D8): illegal on the 68000"},
            {"movemto", "words", "movem.l d0,(a0)+ (48D8): illegal on the 68000"},
            {"subb", "words", "sub.b a0,d0 (9008): illegal on the 68000"},
            {"eor", "words", "eor.b d0,#imm (B13C): illegal on the 68000"},
            {"movep", "instruction", "movep.l d0,1(a0) (01C8 0001)"},
            {"tas", "instruction", "tas (a0) (4AD0)"},
            {"chk", "instruction", "chk.w d0,d1 (4380)"},
            {"wrap", "instruction", "lea L(pc),a0 before the start: the label -65536"},
            {"overlap", "instruction", "move.l over two traced nops"},
            {"overlap2", "inside", "nop inside the move.l: its bytes are the move's"},
            {"overlap4", "inside", "nop inside the move.l: its bytes are the move's"},
            {"skip", "instruction", "move.l #$4E714E71,d0"},
            {"skip2", "label", "a branch target inside an instruction, set from its offset"},
            {"into", "instruction", "bra.s to that target"},
            {"export", "label", "known@0000, by DB92 and by the export, defined once"},
            {"odd", "instruction", "nop at an odd offset"},
        });
}

// A call that never returns, followed by data that holds a longword RAM-call
// reference: doorstep traces on after the call, reads the bytes before the
// reference as move.w $xxxx,d0, meets the longword reference in that word
// operand and stops with "RAM call should be WORD." doorstep-gas is to name
// the StopPoint at the move (written to ramstop.stop) that lets it through.
void RamStop(const std::filesystem::path &Dir) {
  Program p;
  p.VarName = "ramstop";
  p.Main("main");
  p.RamCalls = CallTable{{{0x0005, {Ref("site")}}, {0x8001, {Ref("wordref", 2)}}}, {}};
  Blob &b = p.body;
  b.Label("main").Label("wordref").Words({0x3038, 0x0000}); // move.w _RAM_CALL_001,d0
  b.W(0x4EBA).WDisp("halt");                              // jsr halt(pc): never returns
  b.Label("stop").W(0x3038);                              // data read as move.w $xxxx,d0
  b.Label("site").L(0);                                   // dc.l _RAM_CALL_005
  b.Label("halt");
  b.W(0x60FE);                                            // bra.s halt
  WriteFile(Dir / "ramstop.89z", p.VarFile());
  WriteText(Dir / "ramstop.nfo", "");
  char Stop[16];
  std::snprintf(Stop, sizeof Stop, "%X", p.Offset("stop"));
  WriteText(Dir / "ramstop.stop", Stop);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkroundtrip OUTDIR\n");
    return 2;
  }
  std::filesystem::path Dir = argv[1];
  std::filesystem::create_directories(Dir);
  Instructions(Dir);
  Branches(Dir);
  Addressing(Dir);
  References(Dir);
  Library(Dir);
  KnownForms(Dir);
  RamStop(Dir);
  return 0;
}
