// Code tracing from the entry points, and the data lines of everything else:
// stored references by name, labelled strings, single bytes.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "run.h"

using namespace fixture;

namespace {

Outcome RunWith(const Program &p, const std::string &Info) {
  auto Dir = TempDir();
  WriteFile(Dir / "prog.89z", p.VarFile());
  WriteText(Dir / "prog.nfo", Info);
  return RunDoorstep({(Dir / "prog.89z").string(), (Dir / "prog.nfo").string()});
}

std::string Label(const std::string &Name, const char *Offset) {
  std::string Tabs = "\t";
  for (std::size_t Limit : {8, 16, 24, 32})
    if (Limit > Name.size())
      Tabs += "\t";
  return Name + ":" + Tabs + "; Offset : $" + Offset + "\n";
}

std::string Byte(const char *Hex, const char *Offset) {
  return std::string("\tdc.b\t$") + Hex + "\t\t\t; Offset : $" + Offset + "\n";
}

// Two routines that each call a subroutine: main at 0x32, exit at 0x36, the
// subroutines at 0x3A and 0x3C, then two bytes nothing reaches.
Program TwoCallers() {
  Program p;
  p.Main("main").Exit("exit");
  p.body.Label("main").Words({0x6106, 0x4E75}); // bsr.s sub1 ; rts
  p.body.Label("exit").Words({0x6104, 0x4E75}); // bsr.s sub2 ; rts
  p.body.Label("sub1").W(0x4E75);
  p.body.Label("sub2").W(0x4E75);
  p.body.Words({0x1234});
  return p;
}

const std::string Header = "\txdef _main\n\txdef _exit\n"
                           "\txdef _ti92plus\n_ti92plus:\n\txdef _ti89\n_ti89:\n\n\n\n\n";

} // namespace

TEST(Trace, TargetsAreTracedAfterTheEntryPointsAlreadyQueued) {
  // main, then exit, then the two subroutines in the order they were found:
  // the order of the instruction lines shows in the sort's passes.
  auto o = RunWith(TwoCallers(), "");
  EXPECT_EQ(o.Out, Header + Label("_main", "0032") +
                       "\tbsr.s\tL000\t\t\t; Offset : $0032 : 6106 \n"
                       "\trts\t\t\t\t; Offset : $0034 : 4E75 \n" +
                       Label("_exit", "0036") +
                       "\tbsr.s\tL001\t\t\t; Offset : $0036 : 6104 \n"
                       "\trts\t\t\t\t; Offset : $0038 : 4E75 \n" +
                       Label("L000", "003A") + "\trts\t\t\t\t; Offset : $003A : 4E75 \n" +
                       Label("L001", "003C") + "\trts\t\t\t\t; Offset : $003C : 4E75 \n" +
                       Byte("12", "003E") + Byte("34", "003F") + "\tend\n");
  EXPECT_EQ(o.Err, SortLines({12, 5, 4, 2, 0}));
  EXPECT_EQ(o.Status, 0);
}

TEST(Trace, RepeatedInsideOutsideAndStopPointEntries) {
  // 0x32 again, inside the bsr at 0x32, beyond the image, and a stop point on
  // the second subroutine, which its caller still labels.
  auto o = RunWith(TwoCallers(),
                   "EntryPoint =32\nEntryPoint =33\nEntryPoint =FFF0\nStopPoint =3C\n");
  EXPECT_EQ(o.Out, Header + Label("L000", "0032") + Label("_main", "0032") +
                       "\tbsr.s\tL004\t\t\t; Offset : $0032 : 6106 \n" + Label("L001", "0033") +
                       "\trts\t\t\t\t; Offset : $0034 : 4E75 \n" + Label("_exit", "0036") +
                       "\tbsr.s\tL003\t\t\t; Offset : $0036 : 6104 \n"
                       "\trts\t\t\t\t; Offset : $0038 : 4E75 \n" +
                       Label("L004", "003A") + "\trts\t\t\t\t; Offset : $003A : 4E75 \n" +
                       Label("L003", "003C") + Byte("4E", "003C") + Byte("75", "003D") +
                       Byte("12", "003E") + Byte("34", "003F") + Label("L002", "FFF0") +
                       "\tend\n");
  EXPECT_EQ(o.Err, "Got from .nfo : EntryPoint at $0032\nGot from .nfo : EntryPoint at $0033\n"
                   "Got from .nfo : EntryPoint at $FFF0\nGot from .nfo : StopPoint at $003C\n" +
                       SortLines({16, 13, 8, 5, 2, 1, 0}));
  EXPECT_EQ(o.Status, 0);
}

TEST(Data, ReferencesStringsAndBytes) {
  // No code: every body byte is data. The relocated pointers give the texts
  // their labels.
  Program p;
  p.RomCalls = CallTable{{{0x2A, {Ref("d1"), Ref("s1", 1)}}}, {}};
  p.RamCalls = CallTable{{{0x8005, {Ref("d2")}}, {0x4005, {Ref("d3")}}}, {}};
  p.Relocs = {Ref("d4"), Ref("p1"), Ref("p2"), Ref("p3"),
              Ref("p4"), Ref("p5"), Ref("p6"), Ref("p7")};
  Blob &b = p.body; // starts at 0x5A
  b.Label("d1").L(0);                     // 5A: ROM call
  b.Label("d2").W(0);                     // 5E: word RAM call
  b.Label("d3").L(0);                     // 60: longword RAM call (bit 14 only)
  b.Label("d4").LRef(0x9000);             // 64: relocation beyond the image
  b.Label("p1").LRef("s1");               // 68
  b.Label("p2").LRef("s2");               // 6C
  b.Label("p3").LRef("s3");               // 70
  b.Label("p4").LRef("s4");               // 74
  b.Label("p5").LRef("s5");               // 78
  b.Label("p6").LRef(Ref("s5", 5));           // 7C: a second label inside s5
  b.Label("p7").LRef("s6");               // 80
  b.Label("s1").Str("Hello");             // 84: holds the second ROM reference
  b.Label("s2").Str("Four");              // 8A: too short
  b.Label("s3").Str("Tab\there");         // 8F: a control character
  b.Label("s4").Str("\x80\xFF" "abc");    // 98: bytes from 0x80 count as characters
  b.Label("s5").Str("HelloWorld");        // 9E, and A3
  b.Label("s6").Str("Say \"hi\"");        // A9: a double quote
  ASSERT_EQ(p.Offset("s6"), 0xA9);

  auto o = RunWith(p, "FindStrings =1\n");
  std::string Expected = "\txdef _ti92plus\n_ti92plus:\n\txdef _ti89\n_ti89:\n\n\n\n\n"
                         "\tdc.l\t_ROM_CALL_02A\t\t; Offset : $005A\n"
                         "\tdc.w\t_RAM_CALL_005\t\t; Offset : $005E\n"
                         "\tdc.l\t_RAM_CALL_005\t\t; Offset : $0060\n"
                         "\tdc.l\tL000\t\t\t; Offset : $0064\n"
                         "\tdc.l\tL001\t\t\t; Offset : $0068\n"
                         "\tdc.l\tL002\t\t\t; Offset : $006C\n"
                         "\tdc.l\tL003\t\t\t; Offset : $0070\n"
                         "\tdc.l\tL004\t\t\t; Offset : $0074\n"
                         "\tdc.l\tL005\t\t\t; Offset : $0078\n"
                         "\tdc.l\tL006\t\t\t; Offset : $007C\n"
                         "\tdc.l\tL007\t\t\t; Offset : $0080\n" +
                         Label("L001", "0084") + "\tdc.b\t\"Hello\",0\t\t; Offset : $0084\n" +
                         Label("L002", "008A") + Byte("46", "008A") + Byte("6F", "008B") +
                         Byte("75", "008C") + Byte("72", "008D") + Byte("00", "008E") +
                         Label("L003", "008F") + Byte("54", "008F") + Byte("61", "0090") +
                         Byte("62", "0091") + Byte("09", "0092") + Byte("68", "0093") +
                         Byte("65", "0094") + Byte("72", "0095") + Byte("65", "0096") +
                         Byte("00", "0097") + Label("L004", "0098") +
                         "\tdc.b\t\"\x80\xFF" "abc\",0\t\t; Offset : $0098\n" +
                         Label("L005", "009E") + Byte("48", "009E") + Byte("65", "009F") +
                         Byte("6C", "00A0") + Byte("6C", "00A1") + Byte("6F", "00A2") +
                         Label("L006", "00A3") + "\tdc.b\t\"World\",0\t\t; Offset : $00A3\n" +
                         Label("L007", "00A9") + Byte("53", "00A9") + Byte("61", "00AA") +
                         Byte("79", "00AB") + Byte("20", "00AC") + Byte("22", "00AD") +
                         Byte("68", "00AE") + Byte("69", "00AF") + Byte("22", "00B0") +
                         Byte("00", "00B1") + Label("L000", "9000") + "\tend\n";
  EXPECT_EQ(o.Out, Expected);
  // The ROM reference inside "Hello" is covered by the string and left over.
  EXPECT_EQ(o.Err, "Got from .nfo : FindStrings at $0001\n" +
                       SortLines({50, 49, 33, 32, 27, 26, 17, 12, 11, 0}) +
                       "There might have been at least one error.\n");
  EXPECT_EQ(o.Status, 0);

  // Without FindStrings every text is bytes; the reference at 0x85 is then
  // listed by name and nothing is left over.
  o = RunWith(p, "");
  EXPECT_NE(o.Out.find("\tdc.b\t$48\t\t\t; Offset : $0084\n"
                       "\tdc.l\t_ROM_CALL_02A\t\t; Offset : $0085\n"
                       "\tdc.b\t$00\t\t\t; Offset : $0089\n"),
            std::string::npos);
  EXPECT_EQ(o.Err.find("There might"), std::string::npos);
}

TEST(Trace, StoredReferencesInBothOperandsAreBothShown) {
  // move.l from a ROM call's address to a BSS longword: each operand is
  // printed by name, so neither reference is left over.
  Program p;
  p.CalcFlags = 0;
  p.Main("main");
  p.RomCalls = CallTable{{{0x2A, {Ref("main", 2)}}}, {}};
  p.Bss = BssTable{8, {Ref("main", 6)}};
  p.body.Label("main").Words({0x23F9, 0, 0, 0, 4, 0x4E75});
  ASSERT_EQ(p.Offset("main"), 0x42);
  auto o = RunWith(p, "");
  EXPECT_EQ(o.Out, "\txdef _main\n\n\n\n\n" + Label("_main", "0042") +
                       "\tmove.l\t_ROM_CALL_02A,BSS0004\t; Offset : $0042 : 23F9 0000 0000 0000 0004 \n"
                       "\trts\t\t\t\t; Offset : $004C : 4E75 \n"
                       "\tBSS\n\tds.b\t4\nBSS0004\n\tds.b\t4\n\tend\n");
  EXPECT_EQ(o.Err, SortLines({0}) + SortLines({4, 4, 4, 4, 3, 0}));
  EXPECT_EQ(o.Status, 0);
}

TEST(Trace, LongwordReferenceInAWordOperandStopsTheRun) {
  // A RAM call whose number word lacks bit 15 is a longword reference; code
  // that reads it as an absolute short address contradicts the tables.
  Program p;
  p.Main("main");
  p.RamCalls = CallTable{{{0x0005, {Ref("main", 2)}}}, {}};
  p.body.Label("main").Words({0x3038, 0, 0x4E75}); // move.w addr.w,d0 ; rts
  auto o = RunWith(p, "FindStrings =1\n");
  EXPECT_EQ(o.Out, "");
  EXPECT_EQ(o.Err, "Got from .nfo : FindStrings at $0001\nErreur : RAM call should be WORD.\n");
  EXPECT_EQ(o.Status, 1);
}
