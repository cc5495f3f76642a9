// Effective addresses and operands: the texts of every addressing mode and
// operand kind, the words they consume, the stored references that replace
// numbers, PC-relative labels and the check of word-sized references.
#include <cstring>
#include <string>
#include <vector>

#include "m68k_support.h"

namespace m68k {
namespace {

constexpr word At = 0x100; // where the extension words of a case start

struct EACase {
  int Mode, Reg;
  std::vector<word> Words; // extension words at At
  int SizeCode;            // the row's size, for immediates
  const char *Text;
  int Consumed;            // bytes
  std::int32_t Type;       // EAType
};

class EffectiveAddress : public M68kTest {};

TEST_F(EffectiveAddress, EveryModeTextWordsAndType) {
  const EACase Cases[] = {
      {0, 3, {}, 0, "d3", 0, KindDn},
      {1, 5, {}, 0, "a5", 0, KindAn},
      {2, 2, {}, 0, "(a2)", 0, KindInd},
      {3, 7, {}, 0, "(a7)+", 0, KindPostInc},
      {4, 1, {}, 0, "-(a1)", 0, KindPreDec},
      {5, 6, {0xFFFE}, 0, "-2(a6)", 2, KindDisp},
      {5, 0, {0x0000}, 0, "0(a0)", 2, KindDisp},
      {5, 3, {0x7FFF}, 0, "32767(a3)", 2, KindDisp},
      {6, 0, {0x9FFE}, 0, "-2(a0,a1.l)", 2, KindIndex},
      {6, 2, {0x1004}, 0, "4(a2,d1.w)", 2, KindIndex},
      {6, 7, {0x7780}, 0, "-128(a7,d7.w)", 2, KindIndex}, // bits 8-10 are ignored
      {7, 0, {0x8000}, 0, "$8000", 2, KindAbsW},
      {7, 0, {0x0004}, 0, "$4", 2, KindAbsW},
      {7, 1, {0x0001, 0x2345}, 0, "$12345", 4, KindAbsL},
      {7, 1, {0xFFFF, 0xFFF0}, 0, "$FFFFFFF0", 4, KindAbsL},
      {7, 3, {0x9008}, 0, "8(pc,a1.w)", 2, KindPCIndex},
      {7, 3, {0x08FE}, 0, "-2(pc,d0.l)", 2, KindPCIndex},
      {7, 4, {0x12FF}, 1, "#$FF", 2, KindImm}, // the high byte is not looked at
      {7, 4, {0x0080}, 1, "#$80", 2, KindImm}, // no sign extension here
      {7, 4, {0x0000}, 2, "#$0", 2, KindImm},
      {7, 4, {0xFFF0}, 2, "#$FFF0", 2, KindImm},
      {7, 4, {0x0001, 0x0000}, 4, "#$10000", 4, KindImm},
      {7, 4, {0x0012}, 7, "#$12", 2, KindImm}, // btst dn,#imm: a byte
      {7, 4, {0x0012}, 0, "", 0, KindImm},     // no width: no text, no word
  };
  for (const EACase &c : Cases) {
    SCOPED_TRACE(c.Text);
    Install(WordsAt(At, {}, 0x200));
    for (std::size_t i = 0; i < c.Words.size(); ++i) {
      Buffer->File[At + 2 * i] = static_cast<byte>(c.Words[i] >> 8);
      Buffer->File[At + 2 * i + 1] = static_cast<byte>(c.Words[i]);
    }
    Size = static_cast<std::int16_t>(c.SizeCode);
    Referenced = 0;
    ItemToDelete = nullptr;
    char str[OperandTextMax] = "";
    byte *End = DecodeEA(Buffer->File + At, c.Mode, c.Reg, str);
    EXPECT_STREQ(str, c.Text);
    EXPECT_EQ(End - (Buffer->File + At), c.Consumed);
    EXPECT_EQ(EAType, c.Type);
    EXPECT_EQ(Referenced, 0);
    EXPECT_EQ(ListLabels.card(), 0); // only d16(pc) makes labels
  }
}

TEST_F(EffectiveAddress, ModeSevenWithoutAModeWritesNothing) {
  for (int Reg = 5; Reg <= 7; ++Reg) {
    char str[OperandTextMax] = "untouched";
    EAType = KindDn;
    byte *Code = Buffer->File + At;
    EXPECT_EQ(DecodeEA(Code, 7, Reg, str), Code);
    EXPECT_STREQ(str, "untouched");
    EXPECT_EQ(EAType, 0);
  }
}

TEST_F(EffectiveAddress, OpcodeLayouts) {
  Install(WordsAt(At, {0xFFFC}, 0x200));
  char str[OperandTextMax] = "";
  // General layout: mode bits 3-5, register bits 0-2.
  ReadEAd(Buffer->File + At, 0x002D, str); // mode 5, a5
  EXPECT_STREQ(str, "-4(a5)");
  // Move destination layout: mode bits 6-8, register bits 9-11.
  ReadEAg(Buffer->File + At, 0x0A80, str); // mode 2, a5
  EXPECT_STREQ(str, "(a5)");
  ReadEAg(Buffer->File + At, 0x0F40, str); // mode 5, a7
  EXPECT_STREQ(str, "-4(a7)");
}

TEST_F(EffectiveAddress, PcRelativeNamesItsTargetModulo65536) {
  struct {
    word ExtAt, Disp, Target;
  } Cases[] = {{0x0010, 0xFFF0, 0x0000}, {0x0020, 0x0010, 0x0030}, {0x0002, 0x8000, 0x8002}};
  for (auto c : Cases) {
    Install(WordsAt(c.ExtAt, {c.Disp}, 0x200));
    ListLabels.Add(TypeLabel, c.Target, "there", 0);
    char str[OperandTextMax] = "";
    Referenced = 0x5555;
    byte *End = DecodeEA(Buffer->File + c.ExtAt, 7, 2, str);
    EXPECT_STREQ(str, "there(pc)");
    EXPECT_EQ(End - Buffer->File, c.ExtAt + 2);
    EXPECT_EQ(EAType, KindPCDisp);
    EXPECT_EQ(Referenced, c.Target);
  }
  // Without a label there, one is made and used.
  Install(WordsAt(0x40, {0x0100}, 0x200));
  char str[OperandTextMax] = "";
  DecodeEA(Buffer->File + 0x40, 7, 2, str);
  ASSERT_NE(LabelAt(0x140), "");
  EXPECT_EQ(std::string(str), LabelAt(0x140) + "(pc)");
}

TEST_F(EffectiveAddress, StoredReferencesReplaceTheNumber) {
  struct Case {
    int Mode, Reg, SizeCode;
    tItemType Type;
    word PointTo;
    const char *Text;
    int Consumed;
    word ReferencedAfter; // 0x7777: left alone
  } Cases[] = {
      {7, 1, 0, TypeReloc, 0x0234, "data_start", 4, 0x0234},
      {7, 1, 0, TypeROM_CALL, 0x0010, "DrawStr", 4, 0x7777},
      {7, 1, 0, TypeImported, 0x0005, "mylib@0005", 4, 0x7777},
      {7, 1, 0, TypeRAM_CALL, 0x0003, "LCD_MEM", 4, 0x7777}, // longword: no check
      {7, 0, 0, TypeRAM_CALL, 0x8002, "CALCULATOR", 2, 0x7777},
      {7, 4, 2, TypeRAM_CALL, 0x8002, "#CALCULATOR", 2, 0x7777},
      {7, 4, 4, TypeReloc, 0x0234, "#data_start", 4, 0x7777}, // immediates leave Referenced
      {7, 4, 4, TypeBSS, 0x0010, "#bss_10", 4, 0x7777},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Text);
    Install(WordsAt(At, {0x0000, 0x1234}, 0x200));
    Import(c.Type, At, c.Text[0] == '#' ? c.Text + 1 : c.Text, c.PointTo);
    Size = static_cast<std::int16_t>(c.SizeCode);
    Referenced = 0x7777;
    ItemToDelete = nullptr;
    char str[OperandTextMax] = "";
    byte *End = DecodeEA(Buffer->File + At, c.Mode, c.Reg, str);
    EXPECT_STREQ(str, c.Text);
    EXPECT_EQ(End - (Buffer->File + At), c.Consumed);
    EXPECT_EQ(ItemToDelete, ListImported.First);
    EXPECT_EQ(Referenced, c.ReferencedAfter);
    EXPECT_EQ(ListImported.card(), 1); // removing it is the instruction's business
  }
}

TEST_F(EffectiveAddress, ByteImmediateAndAbsoluteLongOtherWordIgnoreReferences) {
  // A byte immediate never consults the stored references.
  Install(WordsAt(At, {0x00AB, 0x0000}, 0x200));
  Import(TypeRAM_CALL, At, "name", 0x0001);
  Size = 1;
  ItemToDelete = nullptr;
  char str[OperandTextMax] = "";
  DecodeEA(Buffer->File + At, 7, 4, str);
  EXPECT_STREQ(str, "#$AB");
  EXPECT_EQ(ItemToDelete, nullptr);
  // A reference is looked for at the first word of a long only.
  Install(WordsAt(At, {0x0001, 0x0002}, 0x200));
  Import(TypeReloc, At + 2, "inner", 0x0010);
  DecodeEA(Buffer->File + At, 7, 1, str);
  EXPECT_STREQ(str, "$10002");
  EXPECT_EQ(ItemToDelete, nullptr);
}

using EffectiveAddressDeathTest = EffectiveAddress;

TEST_F(EffectiveAddressDeathTest, LongReferenceInAWordOperandEndsTheRun) {
  struct {
    int Reg, SizeCode;
    tItemType Type;
  } Cases[] = {{0, 0, TypeRAM_CALL}, {4, 2, TypeRAM_CALL}, {0, 0, TypeReloc}, {4, 2, TypeROM_CALL}};
  for (auto c : Cases) {
    Install(WordsAt(At, {0x0000}, 0x200));
    Import(c.Type, At, "LCD_MEM", 0x0003); // bit 15 clear: stored as a longword
    Size = static_cast<std::int16_t>(c.SizeCode);
    char str[OperandTextMax] = "";
    EXPECT_EXIT(DecodeEA(Buffer->File + At, 7, c.Reg, str), testing::ExitedWithCode(1),
                "^Erreur : RAM call should be WORD\\.\n$");
  }
}

TEST_F(EffectiveAddress, WordsPastTheImageAreNotRead) {
  // Extension words that would start at or cross the image end: nothing is
  // looked up, no label is made, and the position stops at the end.
  struct {
    int Mode, Reg, SizeCode;
  } Cases[] = {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {7, 1, 0}, {7, 2, 0},
               {7, 3, 0}, {7, 4, 1}, {7, 4, 2}, {7, 4, 4}};
  for (word ImageSize : {0x100, 0x101, 0x102, 0x103}) {
    for (auto c : Cases) {
      const bool Long = c.Mode == 7 && (c.Reg == 1 || (c.Reg == 4 && c.SizeCode == 4));
      if (ImageSize >= 0x102 && !Long)
        continue; // one word fits there; only the long forms run out
      Install(std::vector<byte>(ImageSize, 0xFF));
      Import(TypeRAM_CALL, At, "word_ref", 0x0001); // would end the run if consulted
      ListImported.Add(TypeRAM_CALL, At + 2, "word_ref2", 0x0001);
      Size = static_cast<std::int16_t>(c.SizeCode);
      Overrun = false;
      Referenced = 0;
      ItemToDelete = nullptr;
      char str[OperandTextMax] = "";
      byte *End = DecodeEA(Buffer->File + At, c.Mode, c.Reg, str);
      SCOPED_TRACE(std::to_string(c.Mode) + "," + std::to_string(c.Reg));
      EXPECT_TRUE(Overrun);
      EXPECT_EQ(End, Buffer->File + Buffer->Size);
      EXPECT_EQ(ItemToDelete, nullptr);
      EXPECT_EQ(Referenced, 0);
      EXPECT_EQ(ListLabels.card(), 0);
      EXPECT_NE(EAType, 0); // the mode is still known, so the row's verdict stands
    }
  }
}

// ---- Decode: the operand kinds ----

struct OperandCase {
  word Opcode;
  std::vector<word> Words;
  std::int32_t Allowed;
  int SizeCode;
  const char *Text;
  int Consumed;
};

class Operand : public M68kTest {
protected:
  std::string Run(const OperandCase &c, int &Found, int &Consumed) {
    Install(WordsAt(At, {}, 0x200));
    for (std::size_t i = 0; i < c.Words.size(); ++i) {
      Buffer->File[At + 2 * i] = static_cast<byte>(c.Words[i] >> 8);
      Buffer->File[At + 2 * i + 1] = static_cast<byte>(c.Words[i]);
    }
    Size = static_cast<std::int16_t>(c.SizeCode);
    ItemToDelete = nullptr;
    Referenced = 0;
    Found = 1;
    char str[OperandTextMax] = "";
    byte *End = Decode(str, Buffer->File + At, c.Opcode, c.Allowed, &Found);
    Consumed = static_cast<int>(End - (Buffer->File + At));
    return str;
  }
};

TEST_F(Operand, ValuesRegistersAndControlRegisters) {
  const OperandCase Cases[] = {
      // Immediates: bytes and words are sign-extended to 32 bits.
      {0x0000, {0x0080}, KindImm, 1, "#$FFFFFF80", 2},
      {0x0000, {0x007F}, KindImm, 1, "#$7F", 2},
      {0x0000, {0x12FF}, KindImm, 1, "#$FFFFFFFF", 2},
      {0x0040, {0xFFF0}, KindImm, 2, "#$FFFFFFF0", 2},
      {0x0040, {0x0000}, KindImm, 2, "#$0", 2},
      {0x0040, {0x7FFF}, KindImm, 2, "#$7FFF", 2},
      {0x0080, {0x1234, 0x5678}, KindImm, 4, "#$12345678", 4},
      {0x0080, {0xFFFF, 0xFFFF}, KindImm, 4, "#$FFFFFFFF", 4},
      {0x0080, {0x0000, 0x0000}, KindImm, 4, "#$0", 4},
      {0x70FF, {}, KindByte, 4, "#$FFFFFFFF", 0},
      {0x7005, {}, KindByte, 4, "#$5", 0},
      {0x5088, {}, KindQuick, 4, "#$8", 0},
      {0x5288, {}, KindQuick, 4, "#$1", 0},
      {0x4E4F, {}, KindVector, 0, "#$F", 0},
      {0x4E40, {}, KindVector, 0, "#$0", 0},
      // Registers: KindDn and KindAn alone read bits 9-11; the Low kinds 0-2.
      {0x3E05, {}, KindDn, 0, "d7", 0},
      {0x3E05, {}, KindAn, 0, "a7", 0},
      {0x3E05, {}, KindDnLow, 0, "d5", 0},
      {0x3E05, {}, KindAnLow, 0, "a5", 0},
      {0x003C, {}, KindSR, 1, "ccr", 0},
      {0x007C, {}, KindSR, 2, "sr", 0},
      {0x4E60, {}, KindUSP, 4, "usp", 0},
      {0x4E75, {}, 0, 0, "", 0},
      // Register-pair forms: -(ay) from bits 0-2 as source, -(ax) from 9-11.
      {0xC509, {}, KindEA | KindPreDec, 1, "-(a1)", 0},
      {0xC509, {}, KindPreDec, 1, "-(a2)", 0},
      {0xB509, {}, KindEA | KindPostInc, 1, "(a1)+", 0},
      {0xB509, {}, KindPostInc, 1, "(a2)+", 0},
      // Effective addresses in both layouts.
      {0x0028, {0x0008}, KindEA | 0x1FD, 2, "8(a0)", 2},
      {0x0140, {0x0010}, KindMoveEA | 0x1FD, 2, "16(a0)", 2},
  };
  for (const OperandCase &c : Cases) {
    SCOPED_TRACE(c.Text);
    int Found = 0, Consumed = 0;
    EXPECT_EQ(Run(c, Found, Consumed), c.Text);
    EXPECT_EQ(Consumed, c.Consumed);
    EXPECT_EQ(Found, 1);
    EXPECT_EQ(Referenced, 0);
  }
}

TEST_F(Operand, RefusedOperands) {
  const OperandCase Cases[] = {
      // The decoded mode is not in the set: text written, Found cleared.
      {0x0008, {}, KindEA | 0x1FD, 2, "a0", 0},
      {0x003A, {0x0000}, KindEA | 0x1FD, 2, nullptr, 2}, // d16(pc): text is a label
      {0x003D, {}, KindEA | 0xFFF, 2, "", 0},            // mode 7, register 5
      {0x0200, {}, KindMoveEA | 0x002, 4, "d1", 0},      // move.l d0,d1 against movea.l
      // A register pair needs 001 in bits 3-5.
      {0xC501, {}, KindEA | KindPreDec, 1, "", 0},
      {0xC511, {}, KindEA | KindPreDec, 1, "", 0},
      {0xB501, {}, KindEA | KindPostInc, 1, "", 0},
  };
  for (const OperandCase &c : Cases) {
    int Found = 1, Consumed = 0;
    std::string Text = Run(c, Found, Consumed);
    if (c.Text) {
      EXPECT_EQ(Text, c.Text);
    }
    EXPECT_EQ(Consumed, c.Consumed);
    EXPECT_EQ(Found, 0) << std::hex << c.Opcode;
  }
}

TEST_F(Operand, BranchDisplacementsNameTheirTarget) {
  // Both widths count from the word after the opcode: an 8-bit displacement
  // in the opcode, or a 16-bit one in the word that Code points at.
  struct {
    word CodeAt, Opcode, Disp;
    std::int32_t Allowed;
    word Target;
    int Consumed;
  } Cases[] = {
      {0x0102, 0x61FE, 0, KindRelative | KindByte, 0x0100, 0},
      {0x0102, 0x6106, 0, KindRelative | KindByte, 0x0108, 0},
      {0x0102, 0x6780, 0, KindRelative | KindByte, 0x0082, 0},
      {0x0202, 0x6000, 0x0010, KindRelative | KindImm, 0x0212, 2},
      {0x0302, 0x51C8, 0xFFFE, KindRelative | KindImm, 0x0300, 2},
      {0x0002, 0x6000, 0xFF00, KindRelative | KindImm, 0xFF02, 2}, // before the image
  };
  for (auto c : Cases) {
    Install(WordsAt(c.CodeAt, {c.Disp}, 0x400));
    ListLabels.Add(TypeLabel, c.Target, "target", 0);
    Size = 2;
    Referenced = 0;
    int Found = 1;
    char str[OperandTextMax] = "";
    byte *End = Decode(str, Buffer->File + c.CodeAt, c.Opcode, c.Allowed, &Found);
    EXPECT_STREQ(str, "target");
    EXPECT_EQ(Referenced, c.Target);
    EXPECT_EQ(End - (Buffer->File + c.CodeAt), c.Consumed);
    EXPECT_EQ(Found, 1);
  }
  // A target without a label gets a new one.
  Install(WordsAt(0x102, {}, 0x400));
  int Found = 1;
  char str[OperandTextMax] = "";
  Decode(str, Buffer->File + 0x102, 0x6010, KindRelative | KindByte, &Found);
  ASSERT_NE(LabelAt(0x112), "");
  EXPECT_EQ(str, LabelAt(0x112));
}

TEST_F(Operand, RegisterListsInBothBitOrders) {
  struct {
    word Opcode, Mask;
    const char *Text;
  } Cases[] = {
      // Predecrement: bit 15 is d0, bit 0 is a7.
      {0x48E7, 0xE002, "d0/d1/d2/a6"},
      {0x48E7, 0x0001, "a7"},
      {0x48E7, 0x8000, "d0"},
      // Every other mode: bit 0 is d0, bit 15 is a7.
      {0x4CDF, 0x4007, "d0/d1/d2/a6"},
      {0x4CDF, 0x0001, "d0"},
      {0x4CD0, 0x8000, "a7"},
      {0x48D0, 0x0180, "d7/a0"},
      {0x4CE8, 0xFFFF, "d0/d1/d2/d3/d4/d5/d6/d7/a0/a1/a2/a3/a4/a5/a6/a7"},
      {0x48E7, 0x0000, ""},
  };
  for (auto c : Cases) {
    OperandCase oc{c.Opcode, {c.Mask}, KindRegList, 4, c.Text, 2};
    int Found = 1, Consumed = 0;
    EXPECT_EQ(Run(oc, Found, Consumed), c.Text) << std::hex << c.Opcode << " " << c.Mask;
    EXPECT_EQ(Consumed, 2);
    EXPECT_EQ(Found, 1);
  }
}

TEST_F(Operand, StoredReferencesInImmediates) {
  struct {
    int SizeCode;
    tItemType Type;
    word PointTo;
    int Consumed;
  } Cases[] = {
      {1, TypeRAM_CALL, 0x8001, 2}, // unlike an immediate address, a byte value looks too
      {2, TypeRAM_CALL, 0x8001, 2},
      {4, TypeReloc, 0x0040, 4}, // no check for longs, Referenced left alone
      {4, TypeRAM_CALL, 0x0001, 4},
  };
  for (auto c : Cases) {
    Install(WordsAt(At, {0x1234, 0x5678}, 0x200));
    Import(c.Type, At, "sym", c.PointTo);
    Size = static_cast<std::int16_t>(c.SizeCode);
    ItemToDelete = nullptr;
    Referenced = 0;
    int Found = 1;
    char str[OperandTextMax] = "";
    byte *End = Decode(str, Buffer->File + At, 0x0000, KindImm, &Found);
    EXPECT_STREQ(str, "#sym");
    EXPECT_EQ(End - (Buffer->File + At), c.Consumed);
    EXPECT_EQ(ItemToDelete, ListImported.First);
    EXPECT_EQ(Referenced, 0);
  }
}

using OperandDeathTest = Operand;

TEST_F(OperandDeathTest, LongReferenceInAWordValueEndsTheRun) {
  for (int SizeCode : {1, 2}) {
    Install(WordsAt(At, {0x0000}, 0x200));
    Import(TypeROM_CALL, At, "ST_helpMsg", 0x00E6);
    Size = static_cast<std::int16_t>(SizeCode);
    int Found = 1;
    char str[OperandTextMax] = "";
    EXPECT_EXIT(Decode(str, Buffer->File + At, 0x0000, KindImm, &Found),
                testing::ExitedWithCode(1), "^Erreur : RAM call should be WORD\\.\n$");
  }
}

TEST_F(Operand, LongSymbolNamesArePrintedWhole) {
  // DB92 names are as long as their entry says; an operand shows them whole.
  const std::string Long(40000, 'x');
  Install(WordsAt(At, {0x0000, 0x0000}, 0x200));
  Import(TypeROM_CALL, At, Long.c_str(), 0);
  Size = 4;
  int Found = 1;
  std::vector<char> str(OperandTextMax, '*');
  str[0] = '\0';
  Decode(str.data(), Buffer->File + At, 0x0000, KindImm, &Found);
  EXPECT_EQ(std::string(str.data()), "#" + Long);
}

} // namespace
} // namespace m68k
