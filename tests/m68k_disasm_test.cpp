// One instruction, beyond its line: the stored references it uses and
// consumes, the labels and entry points it adds, the code bytes it marks, and
// where nothing is decoded. The plain cases (words, line text, length, flow)
// are lines of tests/cases/m68k.cases, run by m68k_cases_test.
#include <optional>
#include <string>
#include <vector>

#include "m68k_support.h"

namespace m68k {
namespace {

constexpr long Ends = -1;
constexpr word Origin = 0x100;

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
