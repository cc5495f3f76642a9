// Operands: every addressing mode and operand kind as the decoder gives it
// (mode, registers, index, value, target, extension words) and as the listing
// writes it; and, through the trace step, what operands meet in the program's
// lists: the labels of PC-relative and branch targets, the stored references
// that replace numbers, the check of word-sized references, words past the
// image, and the rows tried and refused before the one that fits.
//
// An effective address is carried by a small instruction whose row takes its
// mode, its extension words right after the opcode: cmp.<size> <ea>,d0 (row
// 83, which takes every mode; the word size for all but the immediates),
// btst d0,<ea> (row 16) for the immediate byte of a bit operation.
#include <cstring>
#include <string>
#include <vector>

#include "m68k/decode.h"
#include "m68k/format.h"
#include "m68k/table.h"
#include "m68k_support.h"
#include "run/model.h"

namespace m68k {
namespace {

constexpr word At = 0x100;    // where the extension words of a case start
constexpr word OpAt = At - 2; // and its opcode
constexpr const char *WordCheck = "^Erreur : RAM call should be WORD\\.\n$";

// Stores Words big-endian from Offset in the installed image.
void Put(std::size_t Offset, const std::vector<word> &Words) {
  for (word w : Words) {
    Buffer->File[Offset++] = static_cast<byte>(w >> 8);
    Buffer->File[Offset++] = static_cast<byte>(w);
  }
}

// A fresh image of Size zero bytes holding Words from Offset, fresh lists and
// an empty program model.
void Load(std::size_t Offset, const std::vector<word> &Words, std::size_t Size = 0x200) {
  Install(std::vector<byte>(Size, 0));
  Put(Offset, Words);
  ResetModel();
}

// The instruction at Offset of the installed image, decoded.
sInstruction Decoded(word Offset) {
  sInstruction I{};
  EXPECT_TRUE(DecodeInstruction(Buffer, Offset, I));
  return I;
}

// Room for any listing line.
char *LineRoom() {
  static std::vector<char> Room(LineTextMax);
  return Room.data();
}

std::string Listed(const sInstruction &I, const sOperandName (&Names)[2]) {
  char *Room = LineRoom();
  TextWriter w(Room, Room + LineTextMax);
  FormatListingLine(I, Names, w);
  return std::string(Room, w.Length());
}

std::string Listed(const sInstruction &I) {
  const sOperandName None[2] = {};
  return Listed(I, None);
}

std::string OperandText(const sOperand &o, const sOperandName &Name = {}) {
  char *Room = LineRoom();
  TextWriter w(Room, Room + LineTextMax);
  FormatListingOperand(o, Name, w);
  return std::string(Room, w.Length());
}

sOperandName LabelNamed(const char *Text) { return {Text, std::strlen(Text), false}; }

std::vector<word> ImportedSites() {
  std::vector<word> Sites;
  for (sListItem *p = ListImported.First; p; p = p->Next)
    Sites.push_back(p->Offset);
  return Sites;
}

class Operands : public M68kTest {
protected:
  void SetUp() override {
    M68kTest::SetUp();
    ResetModel();
  }
};

// ---- Effective addresses ----

enum tLookup { NoLookup, AnyLookup, WordLookup };

struct EACase {
  int Mode, Reg;
  std::vector<word> Words; // extension words at At
  int SizeCode;            // the row's size, for immediates
  const char *Text;
  int Consumed;            // bytes
  tOperandMode Type;
  std::uint8_t Index;
  longword Value;
  tLookup Lookup;
};

// The carrying instruction of an effective address: its opcode, which of its
// operands the address is, and its line around the address's text.
struct Carrier {
  word Opcode;
  int Operand;
  int Row;
  std::string Line;
};

Carrier CarrierOf(int Mode, int Reg, int SizeCode, const std::string &Text) {
  const word Field = static_cast<word>(Mode << 3 | Reg);
  if (SizeCode == 7) // btst d0,<ea>: a bit of a byte
    return {static_cast<word>(0x0100 | Field), 1, 16, "btst\td0," + Text};
  const int SizeField = SizeCode == 1 ? 0 : SizeCode == 4 ? 2 : 1;
  const char *Suffix[] = {".b", ".w", ".l"};
  return {static_cast<word>(0xB000 | SizeField << 6 | Field), 0, 83,
          std::string("cmp") + Suffix[SizeField] + "\t" + Text + ",d0"};
}

class EffectiveAddress : public Operands {};

TEST_F(EffectiveAddress, EveryModeTextWordsAndType) {
  const EACase Cases[] = {
      {0, 3, {}, 0, "d3", 0, ModeDn, 0, 0, NoLookup},
      {1, 5, {}, 0, "a5", 0, ModeAn, 0, 0, NoLookup},
      {2, 2, {}, 0, "(a2)", 0, ModeInd, 0, 0, NoLookup},
      {3, 7, {}, 0, "(a7)+", 0, ModePostInc, 0, 0, NoLookup},
      {4, 1, {}, 0, "-(a1)", 0, ModePreDec, 0, 0, NoLookup},
      {5, 6, {0xFFFE}, 0, "-2(a6)", 2, ModeDisp, 0, 0xFFFFFFFE, NoLookup},
      {5, 0, {0x0000}, 0, "0(a0)", 2, ModeDisp, 0, 0, NoLookup},
      {5, 3, {0x7FFF}, 0, "32767(a3)", 2, ModeDisp, 0, 0x7FFF, NoLookup},
      // Index: bits 0-2 the register, bit 3 an address register, bit 4 long.
      {6, 0, {0x9FFE}, 0, "-2(a0,a1.l)", 2, ModeIndex, 0x19, 0xFFFFFFFE, NoLookup},
      {6, 2, {0x1004}, 0, "4(a2,d1.w)", 2, ModeIndex, 0x01, 4, NoLookup},
      {6, 7, {0x7780}, 0, "-128(a7,d7.w)", 2, ModeIndex, 0x07, 0xFFFFFF80,
       NoLookup}, // bits 8-10 are ignored
      {7, 0, {0x8000}, 0, "$8000", 2, ModeAbsW, 0, 0x8000, WordLookup},
      {7, 0, {0x0004}, 0, "$4", 2, ModeAbsW, 0, 4, WordLookup},
      {7, 1, {0x0001, 0x2345}, 0, "$12345", 4, ModeAbsL, 0, 0x12345, AnyLookup},
      {7, 1, {0xFFFF, 0xFFF0}, 0, "$FFFFFFF0", 4, ModeAbsL, 0, 0xFFFFFFF0, AnyLookup},
      {7, 3, {0x9008}, 0, "8(pc,a1.w)", 2, ModePCIndex, 0x09, 8, NoLookup},
      {7, 3, {0x08FE}, 0, "-2(pc,d0.l)", 2, ModePCIndex, 0x10, 0xFFFFFFFE, NoLookup},
      {7, 4, {0x12FF}, 1, "#$FF", 2, ModeImm, 0, 0xFF, NoLookup}, // the high byte is not looked at
      {7, 4, {0x0080}, 1, "#$80", 2, ModeImm, 0, 0x80, NoLookup}, // no sign extension here
      {7, 4, {0x0000}, 2, "#$0", 2, ModeImm, 0, 0, WordLookup},
      {7, 4, {0xFFF0}, 2, "#$FFF0", 2, ModeImm, 0, 0xFFF0, WordLookup},
      {7, 4, {0x0001, 0x0000}, 4, "#$10000", 4, ModeImm, 0, 0x10000, AnyLookup},
      {7, 4, {0x0012}, 7, "#$12", 2, ModeImm, 0, 0x12, NoLookup}, // btst dn,#imm: a byte
  };
  for (const EACase &c : Cases) {
    SCOPED_TRACE(c.Text);
    const Carrier Via = CarrierOf(c.Mode, c.Reg, c.SizeCode, c.Text);
    Load(OpAt, {Via.Opcode});
    Put(At, c.Words);
    const sInstruction I = Decoded(OpAt);
    EXPECT_EQ(I.Row, Via.Row);
    EXPECT_EQ(I.NbOperands, 2);
    EXPECT_EQ(I.Length, 2 + c.Consumed);
    EXPECT_FALSE(I.Overrun);
    const sOperand &o = I.Operands[Via.Operand];
    EXPECT_EQ(o.Mode, c.Type);
    EXPECT_EQ(o.Reg, c.Mode < 7 ? c.Reg : 0);
    EXPECT_EQ(o.Index, c.Index);
    EXPECT_EQ(o.Value, c.Value);
    EXPECT_EQ(o.NbWords, c.Consumed / 2);
    if (c.Consumed) {
      EXPECT_EQ(o.At, At);
      EXPECT_TRUE(o.Inside);
    }
    EXPECT_EQ(o.Lookup, c.Lookup != NoLookup);
    EXPECT_EQ(o.WordLookup, c.Lookup == WordLookup);
    EXPECT_EQ(OperandText(o), c.Text);
    EXPECT_EQ(Listed(I), Via.Line);
    EXPECT_EQ(ListLabels.card(), 0);
  }
}

TEST_F(EffectiveAddress, ModeSevenWithoutAModeReadsNothing) {
  // Mode 7 with register 5, 6 or 7 names no mode: cmp.w refuses it without
  // reading a word, and no other row takes the opcode.
  for (int Reg = 5; Reg <= 7; ++Reg) {
    const word Opcode = static_cast<word>(0xB078 | Reg);
    Load(OpAt, {Opcode, 0x0000});
    Import(TypeRAM_CALL, At, "long_ref", 0x0001); // would end the run if looked at
    const sInstruction I = Decoded(OpAt);
    EXPECT_EQ(I.Row, -1);
    EXPECT_EQ(I.Length, 2);
    for (int t = 0; t < I.NbTrials; ++t)
      EXPECT_EQ(I.Trials[t].Operand.NbWords, 0);
    const Outcome o = DisasmAt(OpAt);
    EXPECT_EQ(o.Text, "dc.w\t$B07" + std::string(1, "DEF"[Reg - 5]) + "\t; Illegal");
    EXPECT_EQ(o.Length, 2);
    EXPECT_EQ(ListImported.card(), 1);
    // ori.b #1,<ea> reads its immediate first, so its refused destination
    // is among the reads replayed: the mode is none, its text empty.
    Load(OpAt, {static_cast<word>(0x0038 | Reg), 0x0001});
    const sInstruction Ori = Decoded(OpAt);
    EXPECT_EQ(Ori.Row, -1);
    ASSERT_EQ(Ori.NbTrials, 2);
    EXPECT_EQ(Ori.Trials[1].Operand.Mode, ModeNone);
    EXPECT_EQ(Ori.Trials[1].Operand.NbWords, 0);
    EXPECT_EQ(OperandText(Ori.Trials[1].Operand), "");
  }
}

TEST_F(EffectiveAddress, AnImmediateWithoutAWidthReadsNoWord) {
  // jmp #imm: jmp (row 56) has no size, so the immediate it refuses has no
  // width, no text and no word; a longword reference there is not checked.
  Load(OpAt, {0x4EFC, 0x0012});
  Import(TypeRAM_CALL, At, "long_ref", 0x0001);
  const sInstruction I = Decoded(OpAt);
  EXPECT_EQ(I.Row, -1);
  ASSERT_EQ(I.NbTrials, 1);
  EXPECT_EQ(I.Trials[0].Operand.Mode, ModeImm);
  EXPECT_EQ(I.Trials[0].Operand.NbWords, 0);
  EXPECT_FALSE(I.Trials[0].Operand.Lookup);
  EXPECT_EQ(OperandText(I.Trials[0].Operand), "");
  const Outcome o = DisasmAt(OpAt);
  EXPECT_EQ(o.Text, "dc.w\t$4EFC\t; Illegal");
  EXPECT_EQ(ListImported.card(), 1);
}

TEST_F(EffectiveAddress, OpcodeLayouts) {
  // General layout: mode bits 3-5, register bits 0-2 (cmp.w, row 83).
  Load(OpAt, {0xB06D, 0xFFFC}); // mode 5, a5
  sInstruction I = Decoded(OpAt);
  EXPECT_EQ(I.Operands[0].Mode, ModeDisp);
  EXPECT_EQ(I.Operands[0].Reg, 5);
  EXPECT_EQ(Listed(I), "cmp.w\t-4(a5),d0");
  // Move destination layout: mode bits 6-8, register bits 9-11 (move.w,
  // row 24, after movea.w refuses the destination).
  Load(OpAt, {0x3A80}); // mode 2, a5
  I = Decoded(OpAt);
  EXPECT_EQ(I.Row, 24);
  EXPECT_EQ(I.Operands[1].Mode, ModeInd);
  EXPECT_EQ(I.Operands[1].Reg, 5);
  EXPECT_EQ(Listed(I), "move.w\td0,(a5)");
  Load(OpAt, {0x3F40, 0xFFFC}); // mode 5, a7
  I = Decoded(OpAt);
  EXPECT_EQ(I.Operands[1].Mode, ModeDisp);
  EXPECT_EQ(I.Operands[1].Reg, 7);
  EXPECT_EQ(I.Operands[1].At, At);
  EXPECT_EQ(Listed(I), "move.w\td0,-4(a7)");
}

TEST_F(EffectiveAddress, PcRelativeNamesItsTargetModulo65536) {
  struct {
    word ExtAt, Disp, Target;
  } Cases[] = {{0x0010, 0xFFF0, 0x0000}, {0x0020, 0x0010, 0x0030}, {0x0002, 0x8000, 0x8002}};
  for (auto c : Cases) {
    // lea d16(pc),a0 (row 57): the displacement counts from its own word.
    Load(c.ExtAt - 2, {0x41FA, c.Disp});
    ListLabels.Add(TypeLabel, c.Target, "there", 0);
    const sInstruction I = Decoded(c.ExtAt - 2);
    const sOperand &o = I.Operands[0];
    EXPECT_EQ(o.Mode, ModePCDisp);
    EXPECT_EQ(o.At, c.ExtAt);
    EXPECT_EQ(o.NbWords, 1);
    EXPECT_EQ(o.Value, static_cast<longword>(static_cast<std::int16_t>(c.Disp)));
    EXPECT_EQ(o.Target, c.Target);
    const Outcome Line = DisasmAt(c.ExtAt - 2);
    EXPECT_EQ(Line.Text, "lea\tthere(pc),a0");
    EXPECT_EQ(Line.Length, 4);
    EXPECT_EQ(ListLabels.card(), 1);
  }
  // jmp d16(pc) (row 56) goes on at its target.
  for (auto c : {Cases[1], Cases[2]}) {
    Load(c.ExtAt - 2, {0x4EFA, c.Disp});
    ListLabels.Add(TypeLabel, c.Target, "there", 0);
    const Outcome Line = DisasmAt(c.ExtAt - 2);
    EXPECT_EQ(Line.Text, "jmp\tthere(pc)");
    EXPECT_EQ(Line.Next, -1);
    EXPECT_EQ(EntryOffsets(), std::vector<word>{c.Target});
    EXPECT_EQ(Decoded(c.ExtAt - 2).Flow, FlowJump);
  }
  // Without a label there, one is made and used.
  Load(0x3E, {0x41FA, 0x0100});
  const Outcome Line = DisasmAt(0x3E);
  ASSERT_NE(LabelAt(0x140), "");
  EXPECT_EQ(Line.Text, "lea\t" + LabelAt(0x140) + "(pc),a0");
}

TEST_F(EffectiveAddress, StoredReferencesReplaceTheNumber) {
  struct Case {
    std::vector<word> Words; // from OpAt
    tItemType Type;
    word PointTo;
    const char *Name;
    const char *Text;
    word Length;
    bool WordSized; // the operand holds one word: the reference must be a word one
    long Entry;     // where the trace goes on, -1 for nowhere
  } Cases[] = {
      // jsr abs.l, abs.w (row 54): a relocation names the offset it reaches.
      {{0x4EB9, 0x0000, 0x1234}, TypeReloc, 0x0234, "data_start", "jsr\tdata_start", 6, false,
       0x0234},
      {{0x4EB9, 0x0000, 0x1234}, TypeROM_CALL, 0x0010, "DrawStr", "jsr\tDrawStr", 6, false, -1},
      {{0x4EB9, 0x0000, 0x1234}, TypeImported, 0x0005, "mylib@0005", "jsr\tmylib@0005", 6, false,
       -1},
      {{0x4EB9, 0x0000, 0x1234}, TypeRAM_CALL, 0x0003, "LCD_MEM", "jsr\tLCD_MEM", 6, false,
       -1}, // longword: no check
      {{0x4EB8, 0x0000}, TypeRAM_CALL, 0x8002, "CALCULATOR", "jsr\tCALCULATOR", 4, true, -1},
      // Immediates (cmp, row 83) name no offset to go on at.
      {{0xB07C, 0x0000}, TypeRAM_CALL, 0x8002, "CALCULATOR", "cmp.w\t#CALCULATOR,d0", 4, true,
       -1},
      {{0xB0BC, 0x0000, 0x1234}, TypeReloc, 0x0234, "data_start", "cmp.l\t#data_start,d0", 6,
       false, -1},
      {{0xB0BC, 0x0000, 0x1234}, TypeBSS, 0x0010, "bss_10", "cmp.l\t#bss_10,d0", 6, false, -1},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Text);
    Load(OpAt, c.Words);
    Import(c.Type, At, c.Name, c.PointTo);
    const sInstruction I = Decoded(OpAt);
    EXPECT_TRUE(I.Operands[0].Lookup);
    EXPECT_EQ(I.Operands[0].WordLookup, c.WordSized);
    EXPECT_EQ(I.Operands[0].At, At);
    EXPECT_EQ(ListImported.card(), 1); // decoding leaves it
    const Outcome o = DisasmAt(OpAt);
    EXPECT_EQ(o.Text, c.Text);
    EXPECT_EQ(o.Length, c.Length);
    EXPECT_EQ(ListImported.card(), 0); // the line shows it
    ASSERT_EQ(Model.Shown.size(), 1u);
    EXPECT_EQ(Model.Shown[0].Line, OpAt);
    EXPECT_EQ(Model.Shown[0].Site, At);
    if (c.Entry >= 0)
      EXPECT_EQ(EntryOffsets(), std::vector<word>{static_cast<word>(c.Entry)});
    else
      EXPECT_TRUE(EntryOffsets().empty());
  }
}

TEST_F(EffectiveAddress, ByteImmediateAndAbsoluteLongOtherWordIgnoreReferences) {
  // A byte immediate (cmp.b #imm,d0) never consults the stored references.
  Load(OpAt, {0xB03C, 0x00AB, 0x0000});
  Import(TypeRAM_CALL, At, "name", 0x0001);
  EXPECT_FALSE(Decoded(OpAt).Operands[0].Lookup);
  Outcome o = DisasmAt(OpAt);
  EXPECT_EQ(o.Text, "cmp.b\t#$AB,d0");
  EXPECT_EQ(ListImported.card(), 1);
  EXPECT_TRUE(Model.Shown.empty());
  // A reference is looked for at the first word of a long only (jsr abs.l).
  Load(OpAt, {0x4EB9, 0x0001, 0x0002});
  Import(TypeReloc, At + 2, "inner", 0x0010);
  o = DisasmAt(OpAt);
  EXPECT_EQ(o.Text, "jsr\t$10002");
  EXPECT_EQ(ListImported.card(), 1);
  EXPECT_TRUE(EntryOffsets().empty());
  EXPECT_TRUE(Model.Shown.empty());
}

using EffectiveAddressDeathTest = EffectiveAddress;

TEST_F(EffectiveAddressDeathTest, LongReferenceInAWordOperandEndsTheRun) {
  struct {
    word Opcode; // jsr abs.w, cmp.w #imm,d0
    tItemType Type;
  } Cases[] = {{0x4EB8, TypeRAM_CALL}, {0xB07C, TypeRAM_CALL}, {0x4EB8, TypeReloc},
               {0xB07C, TypeROM_CALL}};
  for (auto c : Cases) {
    Load(OpAt, {c.Opcode, 0x0000});
    Import(c.Type, At, "LCD_MEM", 0x0003); // bit 15 clear: stored as a longword
    EXPECT_EXIT(Disasm(Buffer->File + OpAt), testing::ExitedWithCode(1), WordCheck);
  }
}

TEST_F(EffectiveAddress, WordsPastTheImageAreNotRead) {
  // Extension words that would start at or cross the image end: nothing is
  // looked up, no label is made, the instruction is cut off and not listed.
  struct {
    int Mode, Reg, SizeCode;
    tOperandMode Type;
  } Cases[] = {{5, 0, 0, ModeDisp},    {6, 0, 0, ModeIndex}, {7, 0, 0, ModeAbsW},
               {7, 1, 0, ModeAbsL},    {7, 2, 0, ModePCDisp}, {7, 3, 0, ModePCIndex},
               {7, 4, 1, ModeImm},     {7, 4, 2, ModeImm},    {7, 4, 4, ModeImm}};
  for (word ImageSize : {0x100, 0x101, 0x102, 0x103}) {
    for (auto c : Cases) {
      const bool Long = c.Mode == 7 && (c.Reg == 1 || (c.Reg == 4 && c.SizeCode == 4));
      if (ImageSize >= 0x102 && !Long)
        continue; // one word fits there; only the long forms run out
      SCOPED_TRACE(std::to_string(c.Mode) + "," + std::to_string(c.Reg) + " in " +
                   std::to_string(ImageSize));
      Install(std::vector<byte>(ImageSize, 0xFF));
      ResetModel();
      Put(OpAt, {CarrierOf(c.Mode, c.Reg, c.SizeCode, "").Opcode});
      Import(TypeRAM_CALL, At, "word_ref", 0x0001); // would end the run if consulted
      Import(TypeRAM_CALL, At + 2, "word_ref2", 0x0001);
      const sInstruction I = Decoded(OpAt);
      EXPECT_TRUE(I.Overrun);
      EXPECT_FALSE(I.Operands[0].Inside);
      EXPECT_EQ(I.Operands[0].Mode, c.Type); // the mode is still known, so the row's verdict stands
      EXPECT_EQ(OpAt + I.Length, ImageSize); // the position stops at the end
      const Outcome o = DisasmAt(OpAt);
      EXPECT_FALSE(o.Recorded);
      EXPECT_EQ(o.Next, -1);
      EXPECT_EQ(ListImported.card(), 2);
      EXPECT_EQ(ListLabels.card(), 0);
      EXPECT_TRUE(EntryOffsets().empty());
      EXPECT_TRUE(Model.Shown.empty());
      for (std::size_t i = 0; i < ImageSize; ++i)
        EXPECT_EQ(Buffer->Flags[i], FlagProgram) << i;
    }
  }
}

// ---- The operand kinds ----

class Operand : public Operands {};

TEST_F(Operand, ValuesRegistersAndControlRegisters) {
  struct Case {
    std::vector<word> Words; // the instruction, at At
    int Which;               // its operand looked at, -1 for none
    tOperandMode Type;
    std::uint8_t Reg;
    longword Value;
    int NbWords;
    int WordAt; // bytes from the opcode to the operand's first word
    const char *Text;
  } Cases[] = {
      // Immediates of ori (row 2): bytes and words are sign-extended to 32 bits.
      {{0x0000, 0x0080}, 0, ModeValue, 0, 0xFFFFFF80, 1, 2, "ori.b\t#$FFFFFF80,d0"},
      {{0x0000, 0x007F}, 0, ModeValue, 0, 0x7F, 1, 2, "ori.b\t#$7F,d0"},
      {{0x0000, 0x12FF}, 0, ModeValue, 0, 0xFFFFFFFF, 1, 2, "ori.b\t#$FFFFFFFF,d0"},
      {{0x0040, 0xFFF0}, 0, ModeValue, 0, 0xFFFFFFF0, 1, 2, "ori.w\t#$FFFFFFF0,d0"},
      {{0x0040, 0x0000}, 0, ModeValue, 0, 0, 1, 2, "ori.w\t#$0,d0"},
      {{0x0040, 0x7FFF}, 0, ModeValue, 0, 0x7FFF, 1, 2, "ori.w\t#$7FFF,d0"},
      {{0x0080, 0x1234, 0x5678}, 0, ModeValue, 0, 0x12345678, 2, 2, "ori.l\t#$12345678,d0"},
      {{0x0080, 0xFFFF, 0xFFFF}, 0, ModeValue, 0, 0xFFFFFFFF, 2, 2, "ori.l\t#$FFFFFFFF,d0"},
      {{0x0080, 0x0000, 0x0000}, 0, ModeValue, 0, 0, 2, 2, "ori.l\t#$0,d0"},
      // The values in the opcode: moveq's byte (row 68), the quick value of
      // addq (row 58, 0 for 8), the trap vector (row 42).
      {{0x70FF}, 0, ModeValue, 0, 0xFFFFFFFF, 0, 0, "moveq.l\t#$FFFFFFFF,d0"},
      {{0x7005}, 0, ModeValue, 0, 5, 0, 0, "moveq.l\t#$5,d0"},
      {{0x5088}, 0, ModeValue, 0, 8, 0, 0, "addq.l\t#$8,a0"},
      {{0x5288}, 0, ModeValue, 0, 1, 0, 0, "addq.l\t#$1,a0"},
      {{0x4E4F}, 0, ModeValue, 0, 0xF, 0, 0, "trap\t#$F"},
      {{0x4E40}, 0, ModeValue, 0, 0, 0, 0, "trap\t#$0"},
      // Registers, with 7 in bits 9-11 and 5 in bits 0-2: the data and
      // address registers of or and cmpa (rows 69, 84) read bits 9-11; the
      // Low kinds of asr and unlk (rows 105, 44) bits 0-2.
      {{0x8E45}, 1, ModeDn, 7, 0, 0, 0, "or.w\td5,d7"},
      {{0xBEC5}, 1, ModeAn, 7, 0, 0, 0, "cmpa.w\td5,a7"},
      {{0xEE45}, 1, ModeDn, 5, 0, 0, 0, "asr.w\t#$7,d5"},
      {{0x4E5D}, 0, ModeAn, 5, 0, 0, 0, "unlk\ta5"},
      // The control registers: ori to ccr and to sr (rows 0, 1), usp (row 45).
      {{0x003C, 0x0000}, 1, ModeCCR, 0, 0, 0, 0, "ori\t#$0,ccr"},
      {{0x007C, 0x0000}, 1, ModeSR, 0, 0, 0, 0, "ori\t#$0,sr"},
      {{0x4E60}, 1, ModeUSP, 0, 0, 0, 0, "move.l\ta0,usp"},
      {{0x4E75}, -1, ModeNone, 0, 0, 0, 0, "rts\t"},
      // Register-pair forms (abcd row 91, cmpm row 86): the source from bits
      // 0-2, the destination from 9-11.
      {{0xC509}, 0, ModePreDec, 1, 0, 0, 0, "abcd.B\t-(a1),-(a2)"},
      {{0xC509}, 1, ModePreDec, 2, 0, 0, 0, "abcd.B\t-(a1),-(a2)"},
      {{0xB509}, 0, ModePostInc, 1, 0, 0, 0, "cmpm.b\t(a1)+,(a2)+"},
      {{0xB509}, 1, ModePostInc, 2, 0, 0, 0, "cmpm.b\t(a1)+,(a2)+"},
      // Effective addresses in both layouts: ori's destination after its
      // immediate word, move's destination.
      {{0x0028, 0x0001, 0x0008}, 1, ModeDisp, 0, 8, 1, 4, "ori.b\t#$1,8(a0)"},
      {{0x3140, 0x0010}, 1, ModeDisp, 0, 16, 1, 2, "move.w\td0,16(a0)"},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Text);
    Load(At, c.Words);
    const sInstruction I = Decoded(At);
    EXPECT_EQ(I.Length, 2 * c.Words.size());
    EXPECT_EQ(Listed(I), c.Text);
    if (c.Which < 0) {
      EXPECT_EQ(I.NbOperands, 0);
      continue;
    }
    ASSERT_GT(I.NbOperands, c.Which);
    const sOperand &o = I.Operands[c.Which];
    EXPECT_EQ(o.Mode, c.Type);
    EXPECT_EQ(o.Reg, c.Reg);
    EXPECT_EQ(o.Value, c.Value);
    EXPECT_EQ(o.NbWords, c.NbWords);
    if (c.NbWords) {
      EXPECT_EQ(o.At, At + c.WordAt);
    }
  }
}

TEST_F(Operand, RefusedOperands) {
  struct Case {
    std::vector<word> Words; // at At
    int Row;                 // the row that fits, -1 for none
    const char *Text;
    // Of a word that no row fits: what the refused rows read, as the
    // listing would write it, a label "there" at a PC-relative target.
    std::vector<const char *> Trials;
  } Cases[] = {
      // ori.b #1,<ea> (row 2) reads its immediate, then refuses a0, d16(pc)
      // and mode 7 register 5; jmp refuses an immediate.
      {{0x0008, 0x0001}, -1, "dc.w\t$0008\t; Illegal", {"#$1", "a0"}},
      {{0x003A, 0x0001, 0x0000}, -1, "dc.w\t$003A\t; Illegal", {"#$1", "there(pc)"}},
      {{0x003D, 0x0001}, -1, "dc.w\t$003D\t; Illegal", {"#$1", ""}},
      {{0x4EFC, 0x0001}, -1, "dc.w\t$4EFC\t; Illegal", {""}},
      // move.l d0,d1: movea.l (row 21) refuses d1, move.l (row 22) fits.
      {{0x2200}, 22, "move.l\td0,d1", {}},
      // A register pair needs 001 in bits 3-5: with 000 abcd's register form
      // fits (row 90); with 010 both abcd forms are refused and and.b (row 92)
      // fits; cmpm (row 86) refuses 000, and eor (row 87) fits.
      {{0xC501}, 90, "abcd.b\td1,d2", {}},
      {{0xC511}, 92, "and.b\td2,(a1)", {}},
      {{0xB501}, 87, "eor.b\td2,d1", {}},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Text);
    Load(At, c.Words);
    const sInstruction I = Decoded(At);
    EXPECT_EQ(I.Row, c.Row);
    EXPECT_EQ(Listed(I), c.Text);
    if (c.Row >= 0) {
      EXPECT_EQ(I.Length, 2 * c.Words.size());
      continue;
    }
    EXPECT_EQ(I.Length, 2);
    ASSERT_EQ(I.NbTrials, c.Trials.size());
    for (std::size_t t = 0; t < c.Trials.size(); ++t)
      EXPECT_EQ(OperandText(I.Trials[t].Operand, LabelNamed("there")), c.Trials[t]) << t;
  }
  // The PC-relative one reaches the word it is read from plus its value.
  Load(At, {0x003A, 0x0001, 0x0010});
  const sInstruction I = Decoded(At);
  ASSERT_EQ(I.NbTrials, 2);
  EXPECT_EQ(I.Trials[1].Operand.Mode, ModePCDisp);
  EXPECT_EQ(I.Trials[1].Operand.At, At + 4);
  EXPECT_EQ(I.Trials[1].Operand.Target, At + 0x14);
}

TEST_F(Operand, BranchDisplacementsNameTheirTarget) {
  // Both widths count from the word after the opcode: an 8-bit displacement
  // in the opcode, or a 16-bit one in the word at CodeAt.
  struct {
    word CodeAt, Opcode, Disp;
    word Target;
    int Consumed;
    const char *Text;
    tFlow Flow;
  } Cases[] = {
      {0x0102, 0x61FE, 0, 0x0100, 0, "bsr.s\ttarget", FlowCall},
      {0x0102, 0x6106, 0, 0x0108, 0, "bsr.s\ttarget", FlowCall},
      {0x0102, 0x6780, 0, 0x0082, 0, "beq.s\ttarget", FlowConditional},
      {0x0202, 0x6000, 0x0010, 0x0212, 2, "dc.w\t$6000\n\tdc.w\ttarget-*\t; bra.w\ttarget",
       FlowBranch},
      {0x0302, 0x51C8, 0xFFFE, 0x0300, 2, "dbf\td0,target", FlowConditional},
      {0x0002, 0x6000, 0xFF00, 0xFF02, 2, "dc.w\t$6000\n\tdc.w\ttarget-*\t; bra.w\ttarget",
       FlowBranch}, // before the image
  };
  for (auto c : Cases) {
    SCOPED_TRACE(c.Text);
    const word Offset = static_cast<word>(c.CodeAt - 2);
    Load(Offset, {c.Opcode, c.Disp}, 0x400);
    ListLabels.Add(TypeLabel, c.Target, "target", 0);
    const sInstruction I = Decoded(Offset);
    ASSERT_GT(I.NbOperands, 0);
    const sOperand &o = I.Operands[I.NbOperands - 1];
    EXPECT_EQ(o.Mode, ModeBranch);
    EXPECT_EQ(o.Target, c.Target);
    EXPECT_EQ(o.NbWords, c.Consumed / 2);
    EXPECT_EQ(o.At, c.CodeAt);
    EXPECT_EQ(I.Flow, c.Flow);
    const Outcome Line = DisasmAt(Offset);
    EXPECT_EQ(Line.Text, c.Text);
    EXPECT_EQ(Line.Length, 2 + c.Consumed);
    EXPECT_EQ(EntryOffsets(), std::vector<word>{c.Target});
    EXPECT_EQ(ListLabels.card(), 1);
  }
  // A target without a label gets a new one.
  Load(0x100, {0x6010}, 0x400);
  const Outcome Line = DisasmAt(0x100);
  ASSERT_NE(LabelAt(0x112), "");
  EXPECT_EQ(Line.Text, "bra.s\t" + LabelAt(0x112));
}

TEST_F(Operand, RegisterListsInBothBitOrders) {
  struct {
    std::vector<word> Words; // the opcode, the mask, the address's words
    longword Value;          // d0 in bit 0, a7 in bit 15
    const char *List;
    const char *Text;
  } Cases[] = {
      // Predecrement (movem.l to -(a7), row 38): bit 15 is d0, bit 0 is a7.
      {{0x48E7, 0xE002}, 0x4007, "d0/d1/d2/a6", "movem.l\td0/d1/d2/a6,-(a7)"},
      {{0x48E7, 0x0001}, 0x8000, "a7", "movem.l\ta7,-(a7)"},
      {{0x48E7, 0x8000}, 0x0001, "d0", "movem.l\td0,-(a7)"},
      // Every other mode (rows 38, 41): bit 0 is d0, bit 15 is a7.
      {{0x4CDF, 0x4007}, 0x4007, "d0/d1/d2/a6", "movem.l\t(a7)+,d0/d1/d2/a6"},
      {{0x4CDF, 0x0001}, 0x0001, "d0", "movem.l\t(a7)+,d0"},
      {{0x4CD0, 0x8000}, 0x8000, "a7", "movem.l\t(a0),a7"},
      {{0x48D0, 0x0180}, 0x0180, "d7/a0", "movem.l\td7/a0,(a0)"},
      {{0x4CE8, 0xFFFF, 0x0000}, 0xFFFF, "d0/d1/d2/d3/d4/d5/d6/d7/a0/a1/a2/a3/a4/a5/a6/a7",
       "movem.l\t0(a0),d0/d1/d2/d3/d4/d5/d6/d7/a0/a1/a2/a3/a4/a5/a6/a7"},
      {{0x48E7, 0x0000}, 0, "", "movem.l\t,-(a7)"},
  };
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.Text);
    Load(At, c.Words);
    const sInstruction I = Decoded(At);
    ASSERT_EQ(I.NbOperands, 2);
    const bool ToMemory = (c.Words[0] & 0x0400) == 0;
    const sOperand &List = I.Operands[ToMemory ? 0 : 1];
    EXPECT_EQ(List.Mode, ModeRegList);
    EXPECT_EQ(List.Value, c.Value);
    EXPECT_EQ(List.At, At + 2); // the mask comes first, whichever the direction
    EXPECT_EQ(OperandText(List), c.List);
    EXPECT_EQ(I.Length, 2 * c.Words.size());
    EXPECT_EQ(Listed(I), c.Text);
  }
  // From memory, the address's words come after the mask.
  Load(At, {0x4CE8, 0x0003, 0x0010});
  const sInstruction I = Decoded(At);
  EXPECT_EQ(I.Operands[0].At, At + 4);
  EXPECT_EQ(I.Operands[0].Value, 0x10u);
}

TEST_F(Operand, StoredReferencesInImmediates) {
  struct {
    word Opcode; // ori.b, ori.w, ori.l #imm,d0
    tItemType Type;
    word PointTo;
    bool WordSized;
    const char *Text;
    word Length;
  } Cases[] = {
      // Unlike an immediate address, a byte value looks too.
      {0x0000, TypeRAM_CALL, 0x8001, true, "ori.b\t#sym,d0", 4},
      {0x0040, TypeRAM_CALL, 0x8001, true, "ori.w\t#sym,d0", 4},
      {0x0080, TypeReloc, 0x0040, false, "ori.l\t#sym,d0", 6}, // no check for longs
      {0x0080, TypeRAM_CALL, 0x0001, false, "ori.l\t#sym,d0", 6},
  };
  for (auto c : Cases) {
    SCOPED_TRACE(c.Text);
    Load(OpAt, {c.Opcode, 0x1234, 0x5678});
    Import(c.Type, At, "sym", c.PointTo);
    const sInstruction I = Decoded(OpAt);
    EXPECT_TRUE(I.Operands[0].Lookup);
    EXPECT_EQ(I.Operands[0].WordLookup, c.WordSized);
    const Outcome o = DisasmAt(OpAt);
    EXPECT_EQ(o.Text, c.Text);
    EXPECT_EQ(o.Length, c.Length);
    EXPECT_EQ(ListImported.card(), 0);
    ASSERT_EQ(Model.Shown.size(), 1u);
    EXPECT_EQ(Model.Shown[0].Site, At);
    EXPECT_TRUE(EntryOffsets().empty()); // a relocated value is no place to go on at
  }
}

using OperandDeathTest = Operand;

TEST_F(OperandDeathTest, LongReferenceInAWordValueEndsTheRun) {
  for (word Opcode : {0x0000, 0x0040}) { // ori.b, ori.w #imm,d0
    Load(OpAt, {Opcode, 0x0000});
    Import(TypeROM_CALL, At, "ST_helpMsg", 0x00E6);
    EXPECT_EXIT(Disasm(Buffer->File + OpAt), testing::ExitedWithCode(1), WordCheck);
  }
}

TEST_F(Operand, LongSymbolNamesArePrintedWhole) {
  // DB92 names are as long as their entry says; an operand shows them whole.
  const std::string Long(40000, 'x');
  Load(OpAt, {0x0080, 0x0000, 0x0000}); // ori.l #imm,d0
  Import(TypeROM_CALL, At, Long.c_str(), 0);
  EXPECT_EQ(DisasmAt(OpAt).Text, "ori.l\t#" + Long + ",d0");
}

// ---- Every first word ----

// Extension words that give each operand kind something to read:
// displacements forwards and backwards, a word with bit 15 set, addresses
// inside the image.
constexpr word SweepAt = 0x100;

class EveryFirstWord : public Operands {
protected:
  void SetUp() override {
    Operands::SetUp();
    Install(WordsAt(SweepAt, {0x0000, 0x0010, 0xFFF0, 0x8001, 0x0104, 0x7FFE}, 0x200));
  }
  static void SetOpcode(unsigned Opcode) {
    Buffer->File[SweepAt] = static_cast<byte>(Opcode >> 8);
    Buffer->File[SweepAt + 1] = static_cast<byte>(Opcode);
  }
};

TEST_F(EveryFirstWord, TheTrialListIsNeverCutShort) {
  // The trace step replays every read of the rows tried and refused; a
  // list that filled up would have lost some.
  for (unsigned Opcode = 0; Opcode < 0x10000; ++Opcode) {
    SetOpcode(Opcode);
    sInstruction I{};
    DecodeInstruction(Buffer, SweepAt, I);
    if (I.NbTrials >= MaxTrialOperands) {
      ADD_FAILURE() << std::hex << Opcode << ": " << int(I.NbTrials) << " trials";
      break;
    }
    // In the order of the walk, and of rows before the one that fits.
    bool Ordered = true;
    for (int t = 0; t < I.NbTrials; ++t) {
      const int Try = I.Trials[t].Try;
      Ordered = Ordered && Try <= I.LastTry && (I.Row < 0 || Try < I.LastTry) &&
                (t == 0 || Try >= I.Trials[t - 1].Try);
    }
    if (!Ordered) {
      ADD_FAILURE() << std::hex << Opcode << ": trials out of order";
      break;
    }
  }
}

TEST_F(EveryFirstWord, TheFirstTabOfEachLineStandsWhereTheDecodingSays) {
  // The listing's offset column is placed from it.
  for (unsigned Opcode = 0; Opcode < 0x10000; ++Opcode) {
    SetOpcode(Opcode);
    sInstruction I{};
    DecodeInstruction(Buffer, SweepAt, I);
    const sOperandName None[2] = {};
    char *Start = LineRoom();
    char *Operands = nullptr;
    const std::string Line(Start, PutListingLine(Start, I, None, Operands));
    if (Line.find('\t') + 1 != static_cast<std::size_t>(Operands - Start)) {
      ADD_FAILURE() << std::hex << Opcode << ": " << Line;
      break;
    }
  }
}

// The items of a list, written out.
std::string Contents(const List &l) {
  std::string s;
  for (const sListItem *p = l.First; p; p = p->Next)
    s += std::to_string(p->Type) + " " + std::to_string(p->Offset) + " " +
         (p->Label ? std::string(p->Label, p->Length) : "-") + " " +
         std::to_string(p->PointTo) + "\n";
  return s;
}

TEST_F(EveryFirstWord, DecodingReadsTheImageOnly) {
  ListLabels.Add(TypeLabel, 0x0112, "ahead", 0);
  ListLabels.Add(TypeLabel, 0x00F4, "behind", 0);
  // Longword references at every extension word: a decoder that looked them
  // up and checked them would end the run, one that took them would empty
  // the list.
  for (word Site = SweepAt + 2; Site < SweepAt + 12; Site += 2)
    Import(TypeRAM_CALL, Site, "long_ref", 0x0001);
  Import(TypeReloc, SweepAt + 12, "reloc", 0x0040);
  ListEntryPoints.Add(TypeEntryPoint, 0x0040, "entry", 0);
  ListStopPoints.Add(TypeEntryPoint, 0x0180, "stop", 0);
  ListDisas.Add(TypeDisas, 0x0020, "nop\t", 2);
  const List *Lists[] = {&ListLabels, &ListImported, &ListEntryPoints, &ListStopPoints,
                         &ListDisas};
  std::vector<std::string> Before;
  for (const List *l : Lists)
    Before.push_back(Contents(*l));
  const std::vector<byte> Flags(Buffer->Flags, Buffer->Flags + Buffer->Size);
  for (unsigned Opcode = 0; Opcode < 0x10000; ++Opcode) {
    SetOpcode(Opcode);
    sInstruction I{};
    DecodeInstruction(Buffer, SweepAt, I);
    if (ListLabels.card() != 2 || ListImported.card() != 6 || ListEntryPoints.card() != 1 ||
        ListStopPoints.card() != 1 || ListDisas.card() != 1) {
      ADD_FAILURE() << std::hex << Opcode << " changed a list";
      break;
    }
  }
  for (std::size_t i = 0; i < Before.size(); ++i)
    EXPECT_EQ(Contents(*Lists[i]), Before[i]) << i;
  EXPECT_EQ(std::vector<byte>(Buffer->Flags, Buffer->Flags + Buffer->Size), Flags);
  EXPECT_TRUE(Model.Shown.empty());
}

bool SameOperand(const sOperand &a, const sOperand &b) {
  return a.Mode == b.Mode && a.Reg == b.Reg && a.Index == b.Index && a.NbWords == b.NbWords &&
         a.Inside == b.Inside && a.Lookup == b.Lookup && a.WordLookup == b.WordLookup &&
         a.At == b.At && a.Value == b.Value && a.Target == b.Target;
}

bool SameInstruction(const sInstruction &a, const sInstruction &b) {
  if (a.Offset != b.Offset || a.Opcode != b.Opcode || a.Row != b.Row || a.Size != b.Size ||
      a.Form != b.Form || a.NbOperands != b.NbOperands || a.Length != b.Length ||
      a.Overrun != b.Overrun || a.Flow != b.Flow || a.NbTrials != b.NbTrials ||
      a.LastTry != b.LastTry)
    return false;
  for (int i = 0; i < a.NbOperands; ++i)
    if (!SameOperand(a.Operands[i], b.Operands[i]))
      return false;
  for (int t = 0; t < a.NbTrials; ++t)
    if (a.Trials[t].Try != b.Trials[t].Try ||
        !SameOperand(a.Trials[t].Operand, b.Trials[t].Operand))
      return false;
  return true;
}

TEST_F(EveryFirstWord, DecodingFillsEveryFieldItGives) {
  // Whatever the structure held before, the instruction, its operands and
  // its trials come out the same.
  for (unsigned Opcode = 0; Opcode < 0x10000; ++Opcode) {
    SetOpcode(Opcode);
    sInstruction Zeros, Ones;
    std::memset(static_cast<void *>(&Zeros), 0x00, sizeof Zeros);
    std::memset(static_cast<void *>(&Ones), 0xFF, sizeof Ones);
    DecodeInstruction(Buffer, SweepAt, Zeros);
    DecodeInstruction(Buffer, SweepAt, Ones);
    if (!SameInstruction(Zeros, Ones)) {
      ADD_FAILURE() << std::hex << Opcode << " depends on what the structure held";
      break;
    }
  }
}

// ---- The rows tried and refused before the one that fits ----

// The listing has always named what such rows read: the label of a
// PC-relative target, the check of a word-sized stored reference, and for a
// word that no row fits, the reference that the last row tried took.

class TrialReplay : public Operands {};

TEST_F(TrialReplay, RefusedRowsLabelTheirPcRelativeTargets) {
  struct {
    std::vector<word> Words; // at At
    const char *Text;
    std::vector<word> Labels;
  } Cases[] = {
      // sub.w d0,d16(pc): subx (row 79) reads d16(pc) as its register and is
      // refused, subx -(ay) (row 80) refuses mode 7, sub (row 81) reads d0 and
      // refuses d16(pc).
      {{0x917A, 0x0010}, "dc.w\t$917A\t; Illegal", {0x0112}},
      // bchg #3,d16(pc) (row 9): the displacement counts from the second word.
      {{0x087A, 0x0003, 0x0020}, "dc.w\t$087A\t; Illegal", {0x0124}},
      // movem.l a0,d16(pc): ext.l (row 37) reads the mask word as the
      // displacement of d16(pc), movem.l (row 38) the word after it.
      {{0x48FA, 0x0100, 0x0040}, "dc.w\t$48FA\t; Illegal", {0x0202, 0x0144}},
  };
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.Text);
    Load(At, c.Words);
    const sInstruction I = Decoded(At);
    EXPECT_EQ(I.Row, -1);
    std::vector<word> Targets;
    for (int t = 0; t < I.NbTrials; ++t)
      if (I.Trials[t].Operand.Mode == ModePCDisp &&
          (Targets.empty() || Targets.back() != I.Trials[t].Operand.Target))
        Targets.push_back(I.Trials[t].Operand.Target);
    EXPECT_EQ(Targets, c.Labels);
    const Outcome o = DisasmAt(At);
    EXPECT_EQ(o.Text, c.Text);
    EXPECT_EQ(o.Length, 2);
    EXPECT_EQ(o.Next, At + 2);
    EXPECT_EQ(ListLabels.card(), c.Labels.size());
    for (word Target : c.Labels)
      EXPECT_NE(LabelAt(Target), "") << std::hex << Target;
    EXPECT_TRUE(EntryOffsets().empty());
  }
}

TEST_F(TrialReplay, ReferencesMetByRefusedRows) {
  struct Ref {
    word Site;
    tItemType Type;
    word PointTo;
  };
  struct {
    std::vector<word> Words; // at At
    std::vector<Ref> Refs;
    const char *Text;
    std::vector<word> Left; // the sites still in ListImported
  } Cases[] = {
      // movem.l d0/d1,$1234: ext.l (row 37) reads the mask word as abs.w and
      // meets the word reference; movem.l (row 38) fits and reads it as its
      // mask, so the reference is checked but stays.
      {{0x48F8, 0x0003, 0x1234}, {{0x102, TypeRAM_CALL, 0x8001}}, "movem.l\td0/d1,$1234",
       {0x102}},
      // bchg #1,#2: bchg (row 9) takes the reference of its value word and is
      // refused; no row fits, and the last row tried took it.
      {{0x087C, 0x0001, 0x0002}, {{0x102, TypeRAM_CALL, 0x8001}}, "dc.w\t$087C\t; Illegal", {}},
      // subi.w #1,#2 and subi.l (row 6): the last row tried meets two
      // references; the destination's is the one taken.
      {{0x047C, 0x0001, 0x0002},
       {{0x102, TypeRAM_CALL, 0x8001}, {0x104, TypeRAM_CALL, 0x8002}},
       "dc.w\t$047C\t; Illegal",
       {0x102}},
      {{0x04BC, 0x0000, 0x0001, 0x0000, 0x0002},
       {{0x102, TypeRAM_CALL, 0x0001}, {0x106, TypeReloc, 0x0040}},
       "dc.w\t$04BC\t; Illegal",
       {0x102}},
      // pea #imm: swap.l (row 33) meets the reference of a longword
      // immediate; pea (row 34), the last row tried, reads no word.
      {{0x487C, 0x0000, 0x0001}, {{0x102, TypeReloc, 0x0040}}, "dc.w\t$487C\t; Illegal", {0x102}},
      // movem.l d0/d1,#imm: ext.l meets a reference at the mask word,
      // movem.l (the last row tried) one at the word after.
      {{0x48FC, 0x0003, 0x0000, 0x0001}, {{0x102, TypeReloc, 0x0040}}, "dc.w\t$48FC\t; Illegal",
       {0x102}},
      {{0x48FC, 0x0003, 0x0000, 0x0001},
       {{0x102, TypeReloc, 0x0040}, {0x104, TypeReloc, 0x0040}},
       "dc.w\t$48FC\t; Illegal",
       {0x102}},
  };
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.Text);
    Load(At, c.Words);
    for (const Ref &r : c.Refs)
      Import(r.Type, r.Site, "ref", r.PointTo);
    const Outcome o = DisasmAt(At);
    EXPECT_EQ(o.Text, c.Text);
    EXPECT_EQ(ImportedSites(), c.Left);
    EXPECT_TRUE(Model.Shown.empty()); // no line shows them by name
    EXPECT_EQ(ListLabels.card(), 0);
  }
}

using TrialReplayDeathTest = TrialReplay;

TEST_F(TrialReplayDeathTest, LongReferenceInARefusedRowsWordOperandEndsTheRun) {
  struct {
    std::vector<word> Words; // at At
    word Site;
  } Cases[] = {
      {{0x48F8, 0x0003, 0x1234}, 0x102}, // ext.l's abs.w, the mask of movem.l, which fits
      {{0x087C, 0x0001, 0x0002}, 0x102}, // bchg's value word
      {{0x047C, 0x0001, 0x0002}, 0x104}, // subi.w's refused immediate destination
  };
  for (const auto &c : Cases) {
    Load(At, c.Words);
    Import(TypeRAM_CALL, c.Site, "kernel_var", 0x0001); // stored as a longword
    EXPECT_EXIT(Disasm(Buffer->File + At), testing::ExitedWithCode(1), WordCheck);
  }
}

} // namespace
} // namespace m68k
