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
// taken    a routine whose address lea takes for a jsr through a0, one whose
//          address pea pushes, and constants that decode as a routine but
//          that lea takes for a read through a1: no entry point there
// tables   a table of words (label - table) added to its own address and
//          jumped to through a0, and a table of bra.w instructions that
//          jmp 2(pc,d0.w) goes into
// returns  an rtr and an rte followed by data (the rte's routine reached
//          only by its address, stored in a vector), a routine that takes
//          its return address and a text after its call, and a ROM call
//          that does not return (its text decodes to an illegal word)
// export   a library whose second export is a table that the first reads
//          through a relocated address (it decodes to ori.b and rts)
// routines functions that nothing calls, back to back: two right after the
//          header, the second calling the first, two after a routine that
//          ends, before the exit routine, and three after the last
//          routine, the third with gcc's switch, before data that a stored
//          pointer names; constants that decode
//          the same way but that an indexed move reads, and bytes of the same
//          form right after a jump through a register, where its table
//          stands: no entry point at either
// calls    a call through a table of word distances from the table
//          (jsr 0(a0,d0.w)); a trap followed by ordinary code, and a trap
//          that does not come back, followed by an illegal word
// jumps    tables of jmp instructions that jmp 2(pc,d0.w) goes into: one of
//          jmp d16(pc), four bytes an entry, one of jmp to absolute
//          (relocated) addresses, six bytes an entry
// args     arguments in the bytes after a call: a word that the routine
//          reads through the return address it pops and jumps past (the word
//          and the next read as a text), a longword that the routine reads
//          at its return address on the stack and adds 4 to, and bytes that
//          a routine skips by a count it does not fix: no records there
// names    DB92 names on data: bytes that decode to a moveq falling into a
//          routine, and bytes with another name inside their instruction
//          (the inner one an illegal word): no entry point at either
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

Program Taken() {
  Program p;
  p.VarName = "taken";
  p.Main("main");
  Blob &b = p.body;
  b.Label("main");
  b.W(0x41FA).WDisp("work");               // lea work(pc),a0
  b.W(0x4E90);                             // jsr (a0)
  b.W(0x43FA).WDisp("consts");             // lea consts(pc),a1
  b.W(0x3011);                             // move.w (a1),d0
  b.W(0x487A).WDisp("hook");               // pea hook(pc)
  b.Words({0x588F, 0x4E75});               // addq.l #4,a7; rts
  b.Label("work").Words({0x7005, 0x4E75}); // moveq #5,d0; rts
  b.Label("consts").Words({0x7001, 0x4E75});
  b.Label("hook").Words({0x7002, 0x4E75}); // moveq #2,d0; rts
  return p;
}

Program Tables() {
  Program p;
  p.VarName = "tables";
  p.Main("main");
  Blob &b = p.body;
  b.Label("main");
  b.Words({0x0240, 0x0001, 0xD040});           // andi.w #1,d0; add.w d0,d0
  b.W(0x41FA).WDisp("table");                  // lea table(pc),a0
  b.Words({0xD0F0, 0x0000, 0x4ED0});           // adda.w 0(a0,d0.w),a0; jmp (a0)
  b.Label("table").W(0x0004).W(0x0008);        // w0 - table, w1 - table
  b.Label("w0").Words({0x7001, 0x4E75});       // moveq #1,d0; rts
  b.Label("w1").W(0x6100).WDisp("pick").W(0x4E75); // bsr.w pick; rts
  b.Label("pick").Words({0xE548, 0x4EFB, 0x0002}); // lsl.w #2,d0; jmp 2(pc,d0.w)
  b.Label("bras").W(0x6000).WDisp("b0").W(0x6000).WDisp("b1"); // bra.w b0; bra.w b1
  b.Label("b0").Words({0x7002, 0x4E75});       // moveq #2,d0; rts
  b.Label("b1").Words({0x7003, 0x4E75});       // moveq #3,d0; rts
  return p;
}

Program Returns() {
  Program p;
  p.VarName = "returns";
  p.Main("main");
  p.RomCalls = CallTable{{{0x152, {"throw"}}}};
  Blob &b = p.body;
  b.Label("main");
  b.W(0x41FA).WDisp("tick");                   // lea tick(pc),a0
  b.Words({0x21C8, 0x0064});                   // move.l a0,$64.w
  b.W(0x6100).WDisp("keep");                   // bsr.w keep
  b.W(0x6100).WDisp("say");                    // bsr.w say
  b.Str("hi").Fill(1);                         // its text, then the code again
  b.W(0x4EB9).Label("throw").L(0);             // jsr _ROM_CALL_152, which does not return
  b.Str("quit", false);                        // 7175: no instruction
  b.Label("keep").Words({0x40E7, 0x5240, 0x4E77}); // move.w sr,-(a7); addq.w #1,d0; rtr
  b.Words({0x7001, 0x4E75});                   // constants: moveq #1,d0; rts
  b.Label("tick").Words({0x5241, 0x4E73});     // addq.w #1,d1; rte
  b.Str("tock", false);                        // moveq #$6F,d2; bls.s ...
  b.Label("say").W(0x205F);                    // movea.l (a7)+,a0
  b.Label("skip").Words({0x4A18, 0x66FC});     // tst.b (a0)+; bne.s skip
  b.Words({0x2008, 0x5280, 0x0240, 0xFFFE});   // move.l a0,d0; addq.l #1,d0; andi.w #$FFFE,d0
  b.Words({0x2040, 0x4ED0});                   // movea.l d0,a0; jmp (a0)
  return p;
}

Program Export() {
  Program p;
  p.VarName = "export";
  p.Library();
  p.Exports = std::vector<Ref>{"get", "table"};
  p.Relocs = {Ref("tabref")};
  Blob &b = p.body;
  b.Label("get").Words({0x302F, 0x0004, 0xD040}); // move.w 4(a7),d0; add.w d0,d0
  b.W(0x41F9).Label("tabref").LRef("table");    // lea table,a0
  b.Words({0x3030, 0x0000, 0x4E75});            // move.w 0(a0,d0.w),d0; rts
  b.Label("table").Words({0x0000, 0x0010, 0x4E75});
  return p;
}

Program Routines() {
  Program p;
  p.VarName = "routines";
  p.Main("main").Exit("exit");
  p.Relocs = {Ref("ptr")};
  Blob &b = p.body;
  b.Label("first").Words({0x7001, 0x4E75});             // moveq #1,d0; rts
  b.Label("second").W(0x6100).WDisp("first");          // bsr.w first
  b.Words({0x5240, 0x4E75});                           // addq.w #1,d0; rts
  b.Label("main").Words({0x303B, 0x0026});            // move.w consts(pc,d0.w),d0
  b.W(0x6100).WDisp("work");                           // bsr.w work
  b.W(0x6100).WDisp("last");                           // bsr.w last
  b.Words({0x2250, 0x4ED1});                           // movea.l (a0),a1; jmp (a1)
  b.Words({0x7003, 0x4E75, 0x7004, 0x4E75});           // after the jump
  b.Label("work").Words({0x7000, 0x4E75});             // moveq #0,d0; rts
  b.Label("third").Words({0x7005, 0x4E75});            // moveq #5,d0; rts
  b.Label("fourth").Words({0x5340, 0x66FC, 0x4E75});   // subq.w #1,d0; bne.s fourth; rts
  b.Label("exit").W(0x4E75);
  b.Label("consts").Words({0x7001, 0x4E75, 0x7002, 0x4E75});
  b.Label("last").W(0x4E75);
  b.Label("fifth").Words({0x7007, 0x4E75});            // moveq #7,d0; rts
  b.Label("sixth").Words({0x7008, 0x4E75});            // moveq #8,d0; rts
  b.Label("seventh").Words({0x0C40, 0x0001, 0x6216});  // cmpi.w #1,d0; bhi.s out
  b.Words({0xD040, 0x303B, 0x0006, 0x4EFB, 0x0002});   // add.w d0,d0; move.w 6(pc,d0.w),d0; jmp 2(pc,d0.w)
  b.Words({0x0004, 0x0008});                           // case0 - table, case1 - table
  b.Words({0x7000, 0x4E75, 0x7001, 0x4E75, 0x4E75});   // case0, case1, out
  b.Label("named").Words({0xFFFF, 0xFFFF});            // no instruction
  b.Label("ptr").LRef("named");
  return p;
}

Program Calls() {
  Program p;
  p.VarName = "calls";
  p.Main("main");
  Blob &b = p.body;
  b.Label("main").Words({0x4E41, 0xD040});         // trap #1; add.w d0,d0
  b.W(0x41FA).WDisp("table");                      // lea table(pc),a0
  b.Words({0x3030, 0x0000, 0x4EB0, 0x0000});       // move.w 0(a0,d0.w),d0; jsr 0(a0,d0.w)
  b.Words({0x4A40, 0x6604});                       // tst.w d0; bne.s fine
  b.Words({0x4E4F, 0xFFFF});                       // trap #15, then no instruction
  b.Label("fine").W(0x4E75);                       // rts
  b.Label("table").Words({0x0004, 0x0008});        // c0 - table, c1 - table
  b.Label("c0").Words({0x7001, 0x4E75});           // moveq #1,d0; rts
  b.Label("c1").Words({0x7002, 0x4E75});           // moveq #2,d0; rts
  return p;
}

Program Jumps() {
  Program p;
  p.VarName = "jumps";
  p.Main("main");
  p.Relocs = {Ref("r0"), Ref("r1")};
  Blob &b = p.body;
  b.Label("main").W(0x6100).WDisp("far");               // bsr.w far
  b.Words({0xD040, 0xD040, 0x4EFB, 0x0002});            // add.w d0,d0 (twice); jmp 2(pc,d0.w)
  b.W(0x4EFA).WDisp("k0").W(0x4EFA).WDisp("k1");        // jmp k0(pc); jmp k1(pc)
  b.Label("k0").Words({0x7001, 0x4E75});                // moveq #1,d0; rts
  b.Label("k1").Words({0x7002, 0x4E75});                // moveq #2,d0; rts
  b.Label("far").Words({0x3200, 0xD040, 0xD041, 0xD040}); // d0 times six
  b.Words({0x4EFB, 0x0002});                            // jmp 2(pc,d0.w)
  b.W(0x4EF9).Label("r0").LRef("m0");                   // jmp m0
  b.W(0x4EF9).Label("r1").LRef("m1");                   // jmp m1
  b.Label("m0").Words({0x7003, 0x4E75});                // moveq #3,d0; rts
  b.Label("m1").Words({0x7004, 0x4E75});                // moveq #4,d0; rts
  return p;
}

Program Args() {
  Program p;
  p.VarName = "args";
  p.Main("main");
  Blob &b = p.body;
  b.Label("main").W(0x6100).WDisp("getw");           // bsr.w getw
  b.Words({0x4E75, 0x3200});                         // its word; move.w d0,d1
  b.W(0x6100).WDisp("getl");                         // bsr.w getl
  b.Words({0x303C, 0x4E75, 0xD041});                 // its longword; add.w d1,d0
  b.W(0x6100).WDisp("getn");                         // bsr.w getn
  b.Words({0xFFFF, 0x4E75});                         // its word; rts
  b.Label("getw").Words({0x205F, 0x3018, 0x4ED0});   // movea.l (a7)+,a0; move.w (a0)+,d0; jmp (a0)
  b.Label("getl").Words({0x2057, 0x2010, 0x5897});   // movea.l (a7),a0; move.l (a0),d0; addq.l #4,(a7)
  b.W(0x4E75);                                       // rts
  b.Label("getn").Words({0x205F, 0xD0C0, 0x4ED0});   // movea.l (a7)+,a0; adda.w d0,a0; jmp (a0)
  return p;
}

Program Names() {
  Program p;
  p.VarName = "names";
  p.Main("main");
  Blob &b = p.body;
  p.Dinf(std::vector<Db92Name>{{"d1", "d1"}, {"d2", "d2"}, {"d3", "d3"}}, std::nullopt);
  b.Label("main").W(0x6100).WDisp("helper").W(0x4E75); // bsr.w helper; rts
  b.Label("d1").W(0x7001);                       // moveq #1,d0, then helper
  b.Label("helper").Words({0x7002, 0x4E75});     // moveq #2,d0; rts
  b.Label("d2").W(0x303C);                       // move.w #$4AFC,d0 ...
  b.Label("d3").Words({0x4AFC, 0x4E75});         // ... whose immediate is named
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
  Write(Dir, "taken", Taken());
  Write(Dir, "tables", Tables());
  Write(Dir, "returns", Returns());
  Write(Dir, "export", Export());
  Write(Dir, "names", Names());
  Write(Dir, "routines", Routines());
  Write(Dir, "calls", Calls());
  Write(Dir, "jumps", Jumps());
  Write(Dir, "args", Args());
  return 0;
}
