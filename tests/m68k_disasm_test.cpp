// One instruction: the line text, its length, the flow that follows, the
// entry points and labels it adds, the stored references it consumes and the
// code bytes it marks.
#include <optional>
#include <string>
#include <vector>

#include "m68k_support.h"

namespace m68k {
namespace {

constexpr long Ends = -1;

struct LineCase {
  std::vector<word> Words;                   // at Origin
  std::string Text;                          // "tgt" is the label put at Target beforehand
  word Length;                               // bytes
  long Next;                                 // offset of the result, or Ends
  std::optional<word> Target = std::nullopt; // labelled "tgt" before the call
  bool Entry = false;                        // an entry point is added at Target
};

constexpr word Origin = 0x100;

// Runs each case on a fresh 0x400-byte image with its words at Origin.
void Check(const std::vector<LineCase> &Cases) {
  for (const LineCase &c : Cases) {
    std::vector<byte> Bytes(0x400, 0);
    std::size_t At = Origin;
    for (word w : c.Words) {
      Bytes[At++] = static_cast<byte>(w >> 8);
      Bytes[At++] = static_cast<byte>(w);
    }
    Install(Bytes);
    if (c.Target)
      ListLabels.Add(TypeLabel, *c.Target, "tgt", 0);
    SCOPED_TRACE(c.Text);
    Outcome o = DisasmAt(Origin);
    ASSERT_TRUE(o.Recorded);
    EXPECT_EQ(o.Text, c.Text);
    EXPECT_EQ(o.Offset, Origin);
    EXPECT_EQ(o.Length, c.Length);
    EXPECT_EQ(o.Next, c.Next);
    EXPECT_EQ(ListDisas.card(), 1);
    if (c.Entry) {
      ASSERT_EQ(EntryOffsets(), std::vector<word>{*c.Target});
      EXPECT_STREQ(ListEntryPoints.First->Label, "tgt");
      EXPECT_EQ(ListEntryPoints.First->Type, TypeEntryPoint);
      EXPECT_EQ(ListEntryPoints.First->PointTo, 0);
    } else {
      EXPECT_EQ(ListEntryPoints.card(), 0);
    }
  }
}

constexpr long After(int Bytes) { return Origin + Bytes; }

TEST(Disasm, ReturnsAndControlWithoutOperands) {
  Check({
      {{0x4E75}, "rts\t", 2, Ends},
      {{0x4E73}, "rte\t", 2, After(2)}, // only rts, jmp and bra end a flow
      {{0x4E77}, "rtr\t", 2, After(2)},
      {{0x4E74}, "rtd\t", 2, After(2)},
      {{0x4E71}, "nop\t", 2, After(2)},
      {{0x4E70}, "reset\t", 2, After(2)},
      {{0x4E76}, "trapv\t", 2, After(2)},
      {{0x4E72, 0x2700}, "stop\t", 2, After(2)}, // the word after stop is not taken
      {{0x4E4F}, "trap\t#$F", 2, After(2)},
      {{0x4E56, 0xFFF0}, "link\ta6,#$FFFFFFF0", 4, After(4)},
      {{0x4E5E}, "unlk\ta6", 2, After(2)},
  });
}

TEST(Disasm, WordsThatFitNoRow) {
  // 0x00C0, 0x4AFC and 0x42C0 match sized rows whose size field holds 11;
  // 0x303D is a move from mode 7 register 5; 0xE1C0 a memory shift of d0.
  for (word w : {0xF800, 0xF000, 0xA000, 0xAFFF, 0x00C0, 0x4AFC, 0x42C0, 0x303D, 0xE1C0}) {
    char Text[64];
    std::snprintf(Text, sizeof Text, "dc.w\t$%04X\t; Illegal", w);
    Check({{{w, 0x4E75}, Text, 2, After(2)}});
  }
}

TEST(Disasm, BranchesAndTheirEntryPoints) {
  Check({
      // bra.w and bsr.w become two data words with the ordinary form as comment.
      {{0x6000, 0x0010}, "dc.w\t$6000\n\tdc.w\ttgt-*\t; bra.w\ttgt", 4, Ends, 0x112, true},
      {{0x6100, 0xFFF0}, "dc.w\t$6100\n\tdc.w\ttgt-*\t; bsr.w\ttgt", 4, After(4), 0x0F2, true},
      {{0x6006}, "bra.s\ttgt", 2, Ends, 0x108, true},
      {{0x6102}, "bsr.s\ttgt", 2, After(2), 0x104, true},
      {{0x6706}, "beq.s\ttgt", 2, After(2), 0x108, true},
      {{0x66FE}, "bne.s\ttgt", 2, After(2), 0x100, true},
      {{0x6780}, "beq.s\ttgt", 2, After(2), 0x082, true},
      {{0x6700, 0x0010}, "beq.w\ttgt", 4, After(4), 0x112, true},
      {{0x6E00, 0xFFFE}, "bgt.w\ttgt", 4, After(4), 0x100, true},
      {{0x6200}, "bhi.w\ttgt", 4, After(4), 0x102, true},
      {{0x6F02}, "ble.s\ttgt", 2, After(2), 0x104, true},
      // A target past the image still gets its label and entry point.
      {{0x6000, 0x7FFE}, "dc.w\t$6000\n\tdc.w\ttgt-*\t; bra.w\ttgt", 4, Ends, 0x8100, true},
      {{0x6000, 0xFE00}, "dc.w\t$6000\n\tdc.w\ttgt-*\t; bra.w\ttgt", 4, Ends, 0xFF02, true},
  });
}

TEST(Disasm, SetAndDecrementOnCondition) {
  Check({
      {{0x50C0}, "st\td0", 2, After(2)},
      {{0x51C0}, "sf\td0", 2, After(2)},
      {{0x5EC3}, "sgt\td3", 2, After(2)},
      {{0x57D0}, "seq\t(a0)", 2, After(2)},
      {{0x50C8, 0xFFFE}, "dbt\td0,tgt", 4, After(4), 0x100, true},
      {{0x51C8, 0xFFFE}, "dbf\td0,tgt", 4, After(4), 0x100, true},
      {{0x57C9, 0x0010}, "dbeq\td1,tgt", 4, After(4), 0x112, true},
      {{0x56CF, 0xFFFA}, "dbne\td7,tgt", 4, After(4), 0x0FC, true},
  });
}

TEST(Disasm, JumpsAndCalls) {
  Check({
      {{0x4E90}, "jsr\t(a0)", 2, After(2)},
      {{0x4ED0}, "jmp\t(a0)", 2, Ends},
      {{0x4EB9, 0x0001, 0x2345}, "jsr\t$12345", 6, After(6)},
      {{0x4EF9, 0x0001, 0x2345}, "jmp\t$12345", 6, Ends},
      {{0x4EBA, 0x0010}, "jsr\ttgt(pc)", 4, After(4), 0x112, true},
      {{0x4EFA, 0xFFFE}, "jmp\ttgt(pc)", 4, Ends, 0x100, true},
      {{0x4EFB, 0x0008}, "jmp\t8(pc,d0.w)", 4, Ends},
      {{0x4EA8, 0x0010}, "jsr\t16(a0)", 4, After(4)},
      // Offset 0 stands for no target: no entry point, though a label is made.
      {{0x4EBA, 0xFEFE}, "jsr\ttgt(pc)", 4, After(4), 0x000, false},
  });
}

TEST(Disasm, OrderOfOverlappingRows) {
  Check({
      // movea before move.
      {{0x2040}, "movea.l\td0,a0", 2, After(2)},
      {{0x2200}, "move.l\td0,d1", 2, After(2)},
      {{0x3040}, "movea.w\td0,a0", 2, After(2)},
      {{0x3001}, "move.w\td1,d0", 2, After(2)},
      // swap before pea, ext before movem.
      {{0x4840}, "swap.l\td0", 2, After(2)},
      {{0x4850}, "pea\t(a0)", 2, After(2)},
      {{0x4880}, "ext.w\td0", 2, After(2)},
      {{0x4890, 0x0003}, "movem.w\td0/d1,(a0)", 4, After(4)},
      {{0x48C7}, "ext.l\td7", 2, After(2)},
      {{0x48E7, 0xE002}, "movem.l\td0/d1/d2/a6,-(a7)", 4, After(4)},
      // addq and subq to an address register first.
      {{0x5088}, "addq.l\t#$8,a0", 2, After(2)},
      {{0x5288}, "addq.l\t#$1,a0", 2, After(2)},
      {{0x5080}, "addq.l\t#$8,d0", 2, After(2)},
      {{0x5348}, "subq.w\t#$1,a0", 2, After(2)},
      {{0x5150}, "subq.w\t#$8,(a0)", 2, After(2)},
      // Size field 11 falls through: divu, divs, cmpa.l, suba.l, adda.l.
      {{0x80C1}, "divu.w\td1,d0", 2, After(2)},
      {{0x81C1}, "divs.w\td1,d0", 2, After(2)},
      {{0x8081}, "or.l\td1,d0", 2, After(2)},
      {{0xB1C8}, "cmpa.l\ta0,a0", 2, After(2)},
      {{0x91C8}, "suba.l\ta0,a0", 2, After(2)},
      {{0xD1C8}, "adda.l\ta0,a0", 2, After(2)},
      {{0xD0C8}, "adda.w\ta0,a0", 2, After(2)},
      // exg before and.
      {{0xC141}, "exg.l\td0,d1", 2, After(2)},
      {{0xC149}, "exg.l\ta0,a1", 2, After(2)},
      {{0xC189}, "exg.l\td0,a1", 2, After(2)},
      {{0xC150}, "and.w\td0,(a0)", 2, After(2)},
      {{0xC190}, "and.l\td0,(a0)", 2, After(2)},
      {{0xC001}, "and.b\td1,d0", 2, After(2)},
      // eor, with the data register of bits 9-11 as source.
      {{0xB101}, "eor.b\td0,d1", 2, After(2)},
      {{0xB359}, "eor.w\td1,(a1)+", 2, After(2)},
      {{0xB001}, "cmp.b\td1,d0", 2, After(2)},
  });
}

TEST(Disasm, RegisterPairFormsBeforeMemoryForms) {
  Check({
      {{0xC509}, "abcd.B\t-(a1),-(a2)", 2, After(2)},
      {{0xC501}, "abcd.b\td1,d2", 2, After(2)},
      {{0xC511}, "and.b\td2,(a1)", 2, After(2)},
      {{0x890B}, "sbcd.b\t-(a3),-(a4)", 2, After(2)},
      {{0x8903}, "sbcd.b\td3,d4", 2, After(2)},
      {{0x8121}, "or.b\td0,-(a1)", 2, After(2)},
      {{0xD549}, "addx.w\t-(a1),-(a2)", 2, After(2)},
      {{0xD541}, "addx.w\td1,d2", 2, After(2)},
      {{0xD551}, "add.w\td2,(a1)", 2, After(2)},
      {{0x9F88}, "subx.l\t-(a0),-(a7)", 2, After(2)},
      {{0x9F80}, "subx.l\td0,d7", 2, After(2)},
      {{0x9190}, "sub.l\td0,(a0)", 2, After(2)},
      {{0x9121}, "sub.b\td0,-(a1)", 2, After(2)},
      {{0xB509}, "cmpm.b\t(a1)+,(a2)+", 2, After(2)},
      {{0xB748}, "cmpm.w\t(a0)+,(a3)+", 2, After(2)},
      {{0xB519}, "eor.b\td2,(a1)+", 2, After(2)},
  });
}

TEST(Disasm, ShiftsAndRotates) {
  Check({
      {{0xE348}, "lsl.w\t#$1,d0", 2, After(2)},
      {{0xE048}, "lsr.w\t#$8,d0", 2, After(2)},
      {{0xE2B2}, "roxr.l\td1,d2", 2, After(2)},
      {{0xE3B2}, "roxl.l\td1,d2", 2, After(2)},
      {{0xE100}, "asl.b\t#$8,d0", 2, After(2)},
      {{0xE0A1}, "asr.l\td0,d1", 2, After(2)},
      {{0xE018}, "ror.b\t#$8,d0", 2, After(2)},
      {{0xE138}, "rol.b\td0,d0", 2, After(2)},
      {{0xE1D0}, "asl.w\t(a0)", 2, After(2)},
      {{0xE0D0}, "asr.w\t(a0)", 2, After(2)},
      {{0xE3D0}, "lsl.w\t(a0)", 2, After(2)},
      {{0xE2D0}, "lsr.w\t(a0)", 2, After(2)},
      {{0xE5D8}, "roxl.w\t(a0)+", 2, After(2)},
      {{0xE4E0}, "roxr.w\t-(a0)", 2, After(2)},
      {{0xE7F8, 0x1234}, "rol.w\t$1234", 4, After(4)},
      {{0xE6E8, 0x0002}, "ror.w\t2(a0)", 4, After(4)},
  });
}

TEST(Disasm, StatusRegisterUserStackAndBitOperations) {
  Check({
      {{0x003C, 0x0001}, "ori\t#$1,ccr", 4, After(4)},
      {{0x007C, 0x0700}, "ori\t#$700,sr", 4, After(4)},
      {{0x023C, 0x00FE}, "andi\t#$FFFFFFFE,ccr", 4, After(4)},
      {{0x027C, 0xF8FF}, "andi\t#$FFFFF8FF,sr", 4, After(4)},
      {{0x0A3C, 0x0004}, "eori\t#$4,ccr", 4, After(4)},
      {{0x0A7C, 0x2000}, "eori\t#$2000,sr", 4, After(4)},
      {{0x44C0}, "move.b\td0,ccr", 2, After(2)},
      {{0x44FC, 0x0011}, "move.b\t#$11,ccr", 4, After(4)},
      {{0x40C1}, "move.w\tsr,d1", 2, After(2)},
      {{0x46C2}, "move.w\td2,sr", 2, After(2)},
      {{0x4E60}, "move.l\ta0,usp", 2, After(2)},
      {{0x4E69}, "move.l\tusp,a1", 2, After(2)},
      {{0x013C, 0x0012}, "btst\td0,#$12", 4, After(4)},
      {{0x0300}, "btst\td1,d0", 2, After(2)},
      {{0x0150}, "bchg\td0,(a0)", 2, After(2)},
      {{0x0800, 0x0003}, "btst\t#$3,d0", 4, After(4)},
      {{0x08D0, 0x0007}, "bset\t#$7,(a0)", 4, After(4)},
      {{0x0880, 0x0080}, "bclr\t#$FFFFFF80,d0", 4, After(4)},
      {{0x0C40, 0x1234}, "cmpi.w\t#$1234,d0", 4, After(4)},
      {{0x0680, 0x0001, 0x0000}, "addi.l\t#$10000,d0", 6, After(6)},
      {{0x0410, 0x0001}, "subi.b\t#$1,(a0)", 4, After(4)},
      {{0x4A40}, "tst.w\td0", 2, After(2)},
      {{0x4A48}, "tst.w\ta0", 2, After(2)},
      {{0x4280}, "clr.l\td0", 2, After(2)},
      {{0x4800}, "nbcd.b\td0", 2, After(2)},
      {{0x4190}, "chk.w\t(a0),d0", 2, After(2)},
      {{0x4181}, "dc.w\t$4181\t; Illegal", 2, After(2)}, // chk admits no register source
      {{0x41F9, 0x0000, 0x1000}, "lea\t$1000,a0", 6, After(6)},
      {{0x70FF}, "moveq.l\t#$FFFFFFFF,d0", 2, After(2)},
      {{0x7E05}, "moveq.l\t#$5,d7", 2, After(2)},
      {{0xC0C1}, "mulu.w\td1,d0", 2, After(2)},
      {{0xC1C1}, "muls.w\td1,d0", 2, After(2)},
  });
}

TEST(Disasm, EveryAddressingModeAsSourceAndDestination) {
  Check({
      {{0x3010}, "move.w\t(a0),d0", 2, After(2)},
      {{0x3018}, "move.w\t(a0)+,d0", 2, After(2)},
      {{0x3020}, "move.w\t-(a0),d0", 2, After(2)},
      {{0x3028, 0xFFFE}, "move.w\t-2(a0),d0", 4, After(4)},
      {{0x3030, 0x9FFE}, "move.w\t-2(a0,a1.l),d0", 4, After(4)},
      {{0x3038, 0x8000}, "move.w\t$8000,d0", 4, After(4)},
      {{0x3039, 0x0001, 0x2345}, "move.w\t$12345,d0", 6, After(6)},
      {{0x303A, 0x0010}, "move.w\ttgt(pc),d0", 4, After(4), 0x112, false},
      {{0x303B, 0x1004}, "move.w\t4(pc,d1.w),d0", 4, After(4)},
      {{0x303C, 0x1234}, "move.w\t#$1234,d0", 4, After(4)},
      {{0x203C, 0x1234, 0x5678}, "move.l\t#$12345678,d0", 6, After(6)},
      {{0x103C, 0x0080}, "move.b\t#$80,d0", 4, After(4)}, // an address's byte is not extended
      {{0x3080}, "move.w\td0,(a0)", 2, After(2)},
      {{0x30C0}, "move.w\td0,(a0)+", 2, After(2)},
      {{0x3100}, "move.w\td0,-(a0)", 2, After(2)},
      {{0x3140, 0x0010}, "move.w\td0,16(a0)", 4, After(4)},
      {{0x3180, 0x1004}, "move.w\td0,4(a0,d1.w)", 4, After(4)},
      {{0x31C0, 0x8000}, "move.w\td0,$8000", 4, After(4)},
      {{0x23C0, 0x0001, 0x2345}, "move.l\td0,$12345", 6, After(6)},
      {{0x3E80}, "move.w\td0,(a7)", 2, After(2)},
      {{0x1E00}, "move.b\td0,d7", 2, After(2)},
      // Source words first, then the destination's.
      {{0x3368, 0x0008, 0xFFFE}, "move.w\t8(a0),-2(a1)", 6, After(6)},
      {{0x23F9, 0x0000, 0x1000, 0x0000, 0x2000}, "move.l\t$1000,$2000", 10, After(10)},
      // A PC-relative destination is not a move destination.
      {{0x35FA}, "dc.w\t$35FA\t; Illegal", 2, After(2)},
  });
}

TEST(Disasm, MultipleMovesFromMemoryReadTheMaskFirst) {
  Check({
      {{0x4CDF, 0x4007}, "movem.l\t(a7)+,d0/d1/d2/a6", 4, After(4)},
      {{0x4CE8, 0x0003, 0x0008}, "movem.l\t8(a0),d0/d1", 6, After(6)},
      {{0x4CEE, 0x0003, 0x0008}, "movem.l\t8(a6),d0/d1", 6, After(6)},
      {{0x4CB9, 0x0001, 0x0001, 0x2345}, "movem.w\t$12345,d0", 8, After(8)},
      // The displacement word is at 0x104, so the target is 0x114.
      {{0x4CFA, 0x0003, 0x0010}, "movem.l\ttgt(pc),d0/d1", 6, After(6), 0x114, false},
      {{0x4C90, 0x0000}, "movem.w\t(a0),", 4, After(4)},
      // The bit order follows the mode, whichever the direction.
      {{0x4CE0, 0x0003}, "movem.l\t-(a0),a6/a7", 4, After(4)},
  });
}

class DisasmEffects : public M68kTest {};

TEST_F(DisasmEffects, StoredReferencesAreUsedAndConsumed) {
  struct {
    std::vector<word> Words;
    std::vector<std::pair<word, tItemType>> Items; // named "a", "b" in order
    const char *Text;
    std::optional<word> Entry;
  } Cases[] = {
      {{0x4EB9, 0, 0}, {{0x102, TypeReloc}}, "jsr\ta", 0x0200},
      {{0x4EF9, 0, 0}, {{0x102, TypeReloc}}, "jmp\ta", 0x0200},
      {{0x4EB9, 0, 0}, {{0x102, TypeROM_CALL}}, "jsr\ta", std::nullopt},
      {{0x4EB9, 0, 0}, {{0x102, TypeImported}}, "jsr\ta", std::nullopt},
      {{0x203C, 0, 0}, {{0x102, TypeReloc}}, "move.l\t#a,d0", std::nullopt},
      {{0x41F9, 0, 0}, {{0x102, TypeBSS}}, "lea\ta,a0", std::nullopt},
      {{0x3038, 0}, {{0x102, TypeRAM_CALL}}, "move.w\ta,d0", std::nullopt},
      {{0x0C40, 0}, {{0x102, TypeRAM_CALL}}, "cmpi.w\t#a,d0", std::nullopt},
      // Both operands named: both items are consumed.
      {{0x23F9, 0, 0, 0, 0}, {{0x102, TypeROM_CALL}, {0x106, TypeBSS}}, "move.l\ta,b",
       std::nullopt},
      {{0x21FC, 0, 0, 0}, {{0x102, TypeReloc}, {0x106, TypeRAM_CALL}}, "move.l\t#a,b",
       std::nullopt},
      {{0x23C0, 0, 0}, {{0x102, TypeBSS}}, "move.l\td0,a", std::nullopt},
  };
  for (const auto &c : Cases) {
    Install(WordsAt(Origin, {}, 0x400));
    for (std::size_t i = 0; i < c.Words.size(); ++i) {
      Buffer->File[Origin + 2 * i] = static_cast<byte>(c.Words[i] >> 8);
      Buffer->File[Origin + 2 * i + 1] = static_cast<byte>(c.Words[i]);
    }
    const char *Names[] = {"a", "b"};
    for (std::size_t i = 0; i < c.Items.size(); ++i) {
      // Word references (bit 15) where the operand holds a word.
      Import(c.Items[i].second, c.Items[i].first, Names[i],
             c.Items[i].second == TypeRAM_CALL ? 0x8001 : 0x0200);
    }
    ListImported.Add(TypeROM_CALL, 0x300, "elsewhere", 0); // not ours
    SCOPED_TRACE(c.Text);
    Outcome o = DisasmAt(Origin);
    EXPECT_EQ(o.Text, c.Text);
    EXPECT_EQ(o.Length, 2 * c.Words.size());
    ASSERT_EQ(ListImported.card(), 1);
    EXPECT_STREQ(ListImported.First->Label, "elsewhere");
    if (c.Entry) {
      EXPECT_EQ(EntryOffsets(), std::vector<word>{*c.Entry});
    } else {
      EXPECT_TRUE(EntryOffsets().empty());
    }
  }
}

TEST_F(DisasmEffects, RefusedRowsLeaveTheirSideEffects) {
  // ori.b #1,d16(pc): the destination is decoded (making a label at its
  // target) and refused; no other row takes 0x003A, so the word is illegal,
  // and the label stays.
  Install(WordsAt(Origin, {0x003A, 0x0001, 0x0010}));
  Outcome o = DisasmAt(Origin);
  EXPECT_EQ(o.Text, "dc.w\t$003A\t; Illegal");
  EXPECT_EQ(o.Length, 2);
  EXPECT_NE(LabelAt(0x114), "");
  EXPECT_TRUE(EntryOffsets().empty());

  // movem.w #imm,d0: the immediate is decoded as a word and names a stored
  // reference before the row is refused; the reference is consumed all the
  // same, though the line is the illegal word.
  Install(WordsAt(Origin, {0x4CBC, 0x0001, 0x0000}));
  Import(TypeRAM_CALL, 0x104, "kernel_var", 0x8001);
  o = DisasmAt(Origin);
  EXPECT_EQ(o.Text, "dc.w\t$4CBC\t; Illegal");
  EXPECT_EQ(ListImported.card(), 0);

}

using DisasmEffectsDeathTest = DisasmEffects;

TEST_F(DisasmEffectsDeathTest, WordReferenceCheckAlsoInARefusedRow) {
  Install(WordsAt(Origin, {0x4CBC, 0x0001, 0x0000}));
  Import(TypeRAM_CALL, 0x104, "kernel_var", 0x0001); // stored as a longword
  EXPECT_EXIT(Disasm(Buffer->File + Origin), testing::ExitedWithCode(1),
              "^Erreur : RAM call should be WORD\\.\n$");
  Install(WordsAt(Origin, {0x3038, 0x0000}));
  Import(TypeRAM_CALL, 0x102, "kernel_var", 0x0001);
  EXPECT_EXIT(Disasm(Buffer->File + Origin), testing::ExitedWithCode(1),
              "^Erreur : RAM call should be WORD\\.\n$");
}

TEST_F(DisasmEffects, MarksTheInstructionBytesOnly) {
  Install(WordsAt(Origin, {0x4CE8, 0x0003, 0x0008}));
  Buffer->Flags[Origin + 3] = 0; // a hidden byte keeps its other bits
  DisasmAt(Origin);
  EXPECT_EQ(Buffer->Flags[Origin - 1], FlagProgram);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(Buffer->Flags[Origin + i], i == 3 ? FlagCode : FlagCode | FlagProgram) << i;
  EXPECT_EQ(Buffer->Flags[Origin + 6], FlagProgram);
}

TEST_F(DisasmEffects, WhereNothingIsDecoded) {
  Install(WordsAt(Origin, {0x3028, 0x0008, 0x4E71}));
  ASSERT_TRUE(DisasmAt(Origin).Recorded);
  // Again at the start, and inside the instruction.
  for (word Offset : {Origin, word(Origin + 1), word(Origin + 2), word(Origin + 3)}) {
    Outcome o = DisasmAt(Offset);
    EXPECT_FALSE(o.Recorded) << Offset;
    EXPECT_EQ(o.Next, Ends);
  }
  // At or past the image end.
  EXPECT_EQ(Disasm(Buffer->File + Buffer->Size), nullptr);
  // At a stop point, even over good code: nothing marked.
  ListStopPoints.Add(TypeEntryPoint, Origin + 4, "stop", 0);
  EXPECT_FALSE(DisasmAt(Origin + 4).Recorded);
  EXPECT_EQ(Buffer->Flags[Origin + 4], FlagProgram);
  EXPECT_EQ(ListDisas.card(), 1);
  EXPECT_TRUE(EntryOffsets().empty());
}

TEST_F(DisasmEffects, RunningIntoCodeAndOutsideTheBody) {
  // Starting on a free byte, an instruction may cover bytes decoded before.
  Install(WordsAt(Origin, {0x3028, 0x4E71}));
  ASSERT_TRUE(DisasmAt(Origin + 2).Recorded);
  Outcome o = DisasmAt(Origin);
  EXPECT_EQ(o.Text, "move.w\t20081(a0),d0");
  EXPECT_EQ(o.Next, Origin + 4);
  // Bytes outside the program body are decoded like any other.
  Install(WordsAt(0, {0x4E71}));
  Buffer->Flags[0] = Buffer->Flags[1] = 0;
  o = DisasmAt(0);
  EXPECT_EQ(o.Text, "nop\t");
  EXPECT_EQ(Buffer->Flags[0], FlagCode);
}

TEST_F(DisasmEffects, EntryPointsGetGeneratedLabels) {
  Install(WordsAt(Origin, {0x6010}));
  DisasmAt(Origin);
  ASSERT_EQ(EntryOffsets(), std::vector<word>{0x112});
  ASSERT_NE(LabelAt(0x112), "");
  EXPECT_EQ(ListEntryPoints.First->Label, LabelAt(0x112));
  EXPECT_EQ(ListDisas.Last->Label, "bra.s\t" + LabelAt(0x112));
  // The label already there is the one used.
  Install(WordsAt(Origin, {0x6110}));
  ListLabels.Add(TypeLabel, 0x112, "_main", 0);
  DisasmAt(Origin);
  EXPECT_STREQ(ListEntryPoints.First->Label, "_main");
  EXPECT_EQ(ListLabels.card(), 1);
}

TEST_F(DisasmEffects, LongLabelNamesStandWholeInTheLine) {
  // A long DB92 name as a long branch target (held twice in the line) and as
  // both operands of one move.
  const std::string Long(30000, 'n');
  Install(WordsAt(Origin, {0x6000, 0x0010}));
  ListLabels.Add(TypeLabel, 0x112, Long.c_str(), 0);
  EXPECT_EQ(DisasmAt(Origin).Text,
            "dc.w\t$6000\n\tdc.w\t" + Long + "-*\t; bra.w\t" + Long);
  Install(WordsAt(Origin, {0x23F9, 0, 0, 0, 0}));
  Import(TypeReloc, Origin + 2, Long.c_str(), 0x40);
  Import(TypeBSS, Origin + 6, Long.c_str(), 0x10);
  EXPECT_EQ(DisasmAt(Origin).Text, "move.l\t" + Long + "," + Long);
}

TEST_F(DisasmEffects, InstructionCutOffByTheImageEnd) {
  // The words would run past the last byte: nothing recorded or marked, no
  // label, no entry point, and the flow ends.
  struct {
    std::vector<byte> Tail; // the image's last bytes, from offset 0x10
  } Cases[] = {
      {{0x4E}},                         // half an opcode
      {{0x60, 0x00}},                   // bra.w without its displacement
      {{0x60, 0x00, 0x00}},             // and with half of it
      {{0x4E, 0xB9, 0x00, 0x01}},       // jsr abs.l with one word of two
      {{0x4E, 0xBA}},                   // jsr d16(pc) without the word
      {{0x4C, 0xFA, 0x00, 0x03}},       // movem d16(pc),list: mask but no displacement
      {{0x23, 0xC0, 0x00, 0x00, 0x10}}, // move.l d0,abs.l
      {{0x30, 0x38}},                   // move.w abs.w,d0 (a word reference would be checked)
  };
  for (const auto &c : Cases) {
    std::vector<byte> Bytes(0x10, 0);
    Bytes.insert(Bytes.end(), c.Tail.begin(), c.Tail.end());
    Install(Bytes);
    Import(TypeRAM_CALL, 0x12, "ref", 0x0001); // would end the run if looked at
    Import(TypeRAM_CALL, Buffer->Size, "past", 0x0001);
    Outcome o = DisasmAt(0x10);
    EXPECT_FALSE(o.Recorded) << o.Text;
    EXPECT_EQ(o.Next, Ends);
    EXPECT_EQ(ListLabels.card(), 0);
    EXPECT_TRUE(EntryOffsets().empty());
    EXPECT_EQ(ListImported.card(), 2);
    for (std::size_t i = 0; i < Buffer->Size; ++i)
      EXPECT_EQ(Buffer->Flags[i], FlagProgram);
  }
  // An instruction that ends exactly at the last byte is decoded; the flow
  // then goes on to the end, where the next call stops.
  Install(WordsAt(0x10, {0x4EB9, 0x0001, 0x2345}, 0x16));
  Outcome o = DisasmAt(0x10);
  EXPECT_EQ(o.Text, "jsr\t$12345");
  EXPECT_EQ(o.Next, 0x16);
  EXPECT_EQ(Disasm(Buffer->File + 0x16), nullptr);
  // A word that fits no row needs only itself.
  Install(WordsAt(0x10, {0x4CBC}, 0x12));
  o = DisasmAt(0x10);
  EXPECT_EQ(o.Text, "dc.w\t$4CBC\t; Illegal");
  EXPECT_EQ(o.Length, 2);
}

} // namespace
} // namespace m68k
