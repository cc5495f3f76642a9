// The instruction table against a separate copy of its rows, written as the
// markdown table in which the 68000 patterns were drawn up, so that a row
// that drifts in src/m68k/table.cpp (a mask, a kind set, a mnemonic, the
// order) fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "m68k/disasm.h"

namespace {

// Row | CleanOpcode | Mask | NbOperandes | SizeOperandes | AllowedForSource |
// AllowedForDest | Mnemonic, all hexadecimal but the row, the operand count
// and the size code.
const char *const Rows = R"(
| 0 | 003C | FFFF | 2 | 1 | 00000800 | 00008000 | "ori" |
| 1 | 007C | FFFF | 2 | 2 | 00000800 | 00008000 | "ori" |
| 2 | 0000 | FF00 | 2 | 15 | 00000800 | 000801FD | "ori" |
| 3 | 023C | FFFF | 2 | 1 | 00000800 | 00008000 | "andi" |
| 4 | 027C | FFFF | 2 | 2 | 00000800 | 00008000 | "andi" |
| 5 | 0200 | FF00 | 2 | 15 | 00000800 | 000801FD | "andi" |
| 6 | 0400 | FF00 | 2 | 15 | 00000800 | 000801FD | "subi" |
| 7 | 0600 | FF00 | 2 | 15 | 00000800 | 000801FD | "addi" |
| 8 | 0800 | FFC0 | 2 | 1 | 00000800 | 000807FD | "btst" |
| 9 | 0840 | FFC0 | 2 | 1 | 00000800 | 000801FD | "bchg" |
| 10 | 0880 | FFC0 | 2 | 1 | 00000800 | 000801FD | "bclr" |
| 11 | 08C0 | FFC0 | 2 | 1 | 00000800 | 000801FD | "bset" |
| 12 | 0A3C | FFFF | 2 | 1 | 00000800 | 00008000 | "eori" |
| 13 | 0A7C | FFFF | 2 | 2 | 00000800 | 00008000 | "eori" |
| 14 | 0A00 | FF00 | 2 | 15 | 00000800 | 000801FD | "eori" |
| 15 | 0C00 | FF00 | 2 | 15 | 00000800 | 000801FD | "cmpi" |
| 16 | 0100 | F1C0 | 2 | 7 | 00000001 | 00080FFD | "btst" |
| 17 | 0140 | F1C0 | 2 | 7 | 00000001 | 000801FD | "bchg" |
| 18 | 0180 | F1C0 | 2 | 7 | 00000001 | 000801FD | "bclr" |
| 19 | 01C0 | F1C0 | 2 | 7 | 00000001 | 000801FD | "bset" |
| 20 | 1000 | F000 | 2 | 1 | 00080FFD | 000401FD | "move.b" |
| 21 | 2000 | F000 | 2 | 4 | 00080FFF | 00040002 | "movea.l" |
| 22 | 2000 | F000 | 2 | 4 | 00080FFF | 000401FD | "move.l" |
| 23 | 3000 | F000 | 2 | 2 | 00080FFF | 00040002 | "movea.w" |
| 24 | 3000 | F000 | 2 | 2 | 00080FFF | 000401FD | "move.w" |
| 25 | 4000 | FF00 | 1 | 15 | 000801FD | 00000000 | "negx" |
| 26 | 40C0 | FFC0 | 2 | 2 | 00008000 | 000801FD | "move.w" |
| 27 | 4200 | FF00 | 1 | 15 | 000801FD | 00000000 | "clr" |
| 28 | 4400 | FF00 | 1 | 15 | 000801FD | 00000000 | "neg" |
| 29 | 44C0 | FFC0 | 2 | 1 | 00080FFD | 00008000 | "move.b" |
| 30 | 4600 | FF00 | 1 | 15 | 000801FD | 00000000 | "not" |
| 31 | 46C0 | FFC0 | 2 | 2 | 00080FFD | 00008000 | "move.w" |
| 32 | 4800 | FFC0 | 1 | 1 | 000801FD | 00000000 | "nbcd.b" |
| 33 | 4840 | FFC0 | 1 | 4 | 00080001 | 00000000 | "swap.l" |
| 34 | 4840 | FFC0 | 1 | 0 | 000807E4 | 00000000 | "pea" |
| 35 | 4880 | FFC0 | 1 | 2 | 00080001 | 00000000 | "ext.w" |
| 36 | 4880 | FFC0 | 2 | 2 | 00010000 | 000801F4 | "movem.w" |
| 37 | 48C0 | FFC0 | 1 | 4 | 00080001 | 00000000 | "ext.l" |
| 38 | 48C0 | FFC0 | 2 | 4 | 00010000 | 000801F4 | "movem.l" |
| 39 | 4A00 | FF00 | 1 | 15 | 000801FD | 00000000 | "tst" |
| 40 | 4C80 | FFC0 | 2 | 2 | 000807EC | 00010000 | "movem.w" |
| 41 | 4CC0 | FFC0 | 2 | 4 | 000807EC | 00010000 | "movem.l" |
| 42 | 4E40 | FFF0 | 1 | 0 | 00002000 | 00000000 | "trap" |
| 43 | 4E50 | FFF8 | 2 | 2 | 00400000 | 00000800 | "link" |
| 44 | 4E58 | FFF8 | 1 | 0 | 00400000 | 00000000 | "unlk" |
| 45 | 4E60 | FFF8 | 2 | 4 | 00400000 | 00020000 | "move.l" |
| 46 | 4E68 | FFF8 | 2 | 4 | 00020000 | 00400000 | "move.l" |
| 47 | 4E70 | FFFF | 0 | 0 | 00000000 | 00000000 | "reset" |
| 48 | 4E71 | FFFF | 0 | 0 | 00000000 | 00000000 | "nop" |
| 49 | 4E72 | FFFF | 1 | 2 | 00000800 | 00000000 | "stop" |
| 50 | 4E73 | FFFF | 0 | 0 | 00000000 | 00000000 | "rte" |
| 51 | 4E75 | FFFF | 0 | 0 | 00000000 | 00000000 | "rts" |
| 52 | 4E76 | FFFF | 0 | 0 | 00000000 | 00000000 | "trapv" |
| 53 | 4E77 | FFFF | 0 | 0 | 00000000 | 00000000 | "rtr" |
| 54 | 4E80 | FFC0 | 1 | 0 | 000807E4 | 00000000 | "jsr" |
| 55 | 4180 | F1C0 | 2 | 2 | 00080FFD | 00000001 | "chk.w" |
| 56 | 4EC0 | FFC0 | 1 | 0 | 000807E4 | 00000000 | "jmp" |
| 57 | 41C0 | F1C0 | 2 | 0 | 000807E4 | 00000002 | "lea" |
| 58 | 5000 | F100 | 2 | 14 | 00001000 | 00080002 | "addq" |
| 59 | 5000 | F100 | 2 | 15 | 00001000 | 000801FD | "addq" |
| 60 | 5100 | F100 | 2 | 14 | 00001000 | 00080002 | "subq" |
| 61 | 5100 | F100 | 2 | 15 | 00001000 | 000801FD | "subq" |
| 62 | 50C8 | F0F8 | 2 | 2 | 00200000 | 00100800 | "CCdb" |
| 63 | 50C0 | F0C0 | 1 | 1 | 000801FD | 00000000 | "CCs" |
| 64 | 6100 | FFFF | 1 | 2 | 00100800 | 00000000 | "bsr.w" |
| 65 | 6100 | FF00 | 1 | 0 | 00104000 | 00000000 | "bsr.s" |
| 66 | 6000 | F0FF | 1 | 2 | 00100800 | 00000000 | "CCb.w" |
| 67 | 6000 | F000 | 1 | 0 | 00104000 | 00000000 | "CCb.s" |
| 68 | 7000 | F100 | 2 | 4 | 00004000 | 00000001 | "moveq.l" |
| 69 | 8000 | F100 | 2 | 15 | 00080FFD | 00000001 | "or" |
| 70 | 80C0 | F1C0 | 2 | 2 | 00080FFD | 00000001 | "divu.w" |
| 71 | 8100 | F1C0 | 2 | 1 | 00080001 | 00000001 | "sbcd.b" |
| 72 | 8100 | F1C0 | 2 | 1 | 00080010 | 00000010 | "sbcd.b" |
| 73 | 8100 | F1C0 | 2 | 1 | 00000001 | 000801FC | "or.b" |
| 74 | 8140 | F1C0 | 2 | 2 | 00000001 | 000801FC | "or.w" |
| 75 | 8180 | F1C0 | 2 | 4 | 00000001 | 000801FC | "or.l" |
| 76 | 81C0 | F1C0 | 2 | 2 | 00080FFD | 00000001 | "divs.w" |
| 77 | 9000 | F100 | 2 | 15 | 00080FFF | 00000001 | "sub" |
| 78 | 90C0 | F1C0 | 2 | 2 | 00080FFF | 00000002 | "suba.w" |
| 79 | 9100 | F100 | 2 | 15 | 00080001 | 00000001 | "subx" |
| 80 | 9100 | F100 | 2 | 15 | 00080010 | 00000010 | "subx" |
| 81 | 9100 | F100 | 2 | 15 | 00000001 | 000801FC | "sub" |
| 82 | 91C0 | F1C0 | 2 | 4 | 00080FFF | 00000002 | "suba.l" |
| 83 | B000 | F100 | 2 | 15 | 00080FFF | 00000001 | "cmp" |
| 84 | B0C0 | F1C0 | 2 | 2 | 00080FFF | 00000002 | "cmpa.w" |
| 85 | B1C0 | F1C0 | 2 | 4 | 00080FFF | 00000002 | "cmpa.l" |
| 86 | B100 | F100 | 2 | 15 | 00080008 | 00000008 | "cmpm" |
| 87 | B100 | F100 | 2 | 15 | 00000001 | 000801FD | "eor" |
| 88 | C000 | F100 | 2 | 15 | 00080FFD | 00000001 | "and" |
| 89 | C0C0 | F1C0 | 2 | 2 | 00080FFD | 00000001 | "mulu.w" |
| 90 | C100 | F1C0 | 2 | 1 | 00080001 | 00000001 | "abcd.b" |
| 91 | C100 | F1C0 | 2 | 1 | 00080010 | 00000010 | "abcd.B" |
| 92 | C100 | F1C0 | 2 | 1 | 00000001 | 000801FC | "and.b" |
| 93 | C140 | F1C0 | 2 | 4 | 00000001 | 00080001 | "exg.l" |
| 94 | C140 | F1C0 | 2 | 4 | 00000002 | 00080002 | "exg.l" |
| 95 | C140 | F1C0 | 2 | 2 | 00000001 | 000801FC | "and.w" |
| 96 | C180 | F1C0 | 2 | 4 | 00000001 | 00080002 | "exg.l" |
| 97 | C180 | F1C0 | 2 | 4 | 00000001 | 000801FC | "and.l" |
| 98 | C1C0 | F1C0 | 2 | 2 | 00080FFD | 00000001 | "muls.w" |
| 99 | D000 | F100 | 2 | 15 | 00080FFF | 00000001 | "add" |
| 100 | D0C0 | F1C0 | 2 | 2 | 00080FFF | 00000002 | "adda.w" |
| 101 | D100 | F100 | 2 | 15 | 00080001 | 00000001 | "addx" |
| 102 | D100 | F100 | 2 | 15 | 00080010 | 00000010 | "addx" |
| 103 | D100 | F100 | 2 | 15 | 00000001 | 000801FC | "add" |
| 104 | D1C0 | F1C0 | 2 | 4 | 00080FFF | 00000002 | "adda.l" |
| 105 | E000 | F038 | 2 | 15 | 00001000 | 00200000 | "Fas" |
| 106 | E008 | F038 | 2 | 15 | 00001000 | 00200000 | "Fls" |
| 107 | E010 | F038 | 2 | 15 | 00001000 | 00200000 | "Frox" |
| 108 | E018 | F038 | 2 | 15 | 00001000 | 00200000 | "Fro" |
| 109 | E020 | F038 | 2 | 15 | 00000001 | 00200000 | "Fas" |
| 110 | E028 | F038 | 2 | 15 | 00000001 | 00200000 | "Fls" |
| 111 | E030 | F038 | 2 | 15 | 00000001 | 00200000 | "Frox" |
| 112 | E038 | F038 | 2 | 15 | 00000001 | 00200000 | "Fro" |
| 113 | E0C0 | FEC0 | 1 | 2 | 000801FC | 00000000 | "Fas.w" |
| 114 | E2C0 | FEC0 | 1 | 2 | 000801FC | 00000000 | "Fls.w" |
| 115 | E4C0 | FEC0 | 1 | 2 | 000801FC | 00000000 | "Frox.w" |
| 116 | E6C0 | FEC0 | 1 | 2 | 000801FC | 00000000 | "Fro.w" |
| 117 | 0108 | F1F8 | 2 | 2 | 00000020 | 00000001 | "movep.w" |
| 118 | 0148 | F1F8 | 2 | 4 | 00000020 | 00000001 | "movep.l" |
| 119 | 0188 | F1F8 | 2 | 2 | 00000001 | 00000020 | "movep.w" |
| 120 | 01C8 | F1F8 | 2 | 4 | 00000001 | 00000020 | "movep.l" |
| 121 | 4AC0 | FFC0 | 1 | 1 | 000801FD | 00000000 | "tas" |
)";

// The same size codes listed the other way round: the rows of each code.
const char *const SizeGroups = R"(
0: 34, 42, 44, 47, 48, 50-54, 56, 57, 65, 67
1: 0, 3, 8-12, 20, 29, 32, 63, 71-73, 90-92, 121
2: 1, 4, 13, 23, 24, 26, 31, 35, 36, 40, 43, 49, 55, 62, 64, 66, 70, 74, 76, 78, 84, 89, 95, 98, 100, 113-117, 119
4: 21, 22, 33, 37, 38, 41, 45, 46, 68, 75, 82, 85, 93, 94, 96, 97, 104, 118, 120
7: 16-19
14: 58, 60
15: 2, 5-7, 14, 15, 25, 27, 28, 30, 39, 59, 61, 69, 77, 79-81, 83, 86-88, 99, 101-103, 105-112
)";

// Condition names by the 4-bit condition field, two columns.
const char *const Conditions = R"(
| 0 | "ra" | 8 | "vc" |
| 1 | "f" | 9 | "vs" |
| 2 | "hi" | 10 | "pl" |
| 3 | "ls" | 11 | "mi" |
| 4 | "cc" | 12 | "ge" |
| 5 | "cs" | 13 | "lt" |
| 6 | "ne" | 14 | "gt" |
| 7 | "eq" | 15 | "le" |
)";

// One row of the markdown text after parsing, before it is compared with the table. The number
// types follow the sscanf conversions in ParseRows, so a change of type here needs the matching
// change in the format there.
struct Transcribed {
  // The number printed in the row itself. It is kept so that a line lost or swapped in the text
  // shows up as a mismatch with its position.
  int Row;
  unsigned Clean, Mask, NbOperandes, SizeOperandes;
  // Kind sets, one bit per operand kind, held as unsigned long because %lx writes through a
  // pointer to that type.
  unsigned long Source, Dest;
  std::string Mnemonic;
};

// Reads the text line by line and returns the rows in the order they are written, without sorting.
// A line that does not parse is reported and still appended, so the rows after it keep their
// positions and the later comparison stays aligned.
std::vector<Transcribed> ParseRows() {
  std::vector<Transcribed> Out;
  std::istringstream In(Rows);
  std::string Line;
  while (std::getline(In, Line)) {
    // The raw string starts with a line break right after its opening parenthesis, so the first
    // line read is empty.
    if (Line.empty())
      continue;
    // Zeroed first, because sscanf leaves the fields after a failed conversion untouched and the
    // row is appended all the same.
    Transcribed t{};
    char Mnemonic[32] = "";
    // A blank in the format matches any run of blanks. Row 16 gives Row 16, Clean 0x0100, Mask
    // 0xF1C0, 2 operands, size code 7, Source 0x1, Dest 0x80FFD and the mnemonic btst without its
    // quotes. The limit of 31 characters leaves room for the terminating zero in the 32-byte
    // buffer.
    int n = std::sscanf(Line.c_str(), "| %d | %x | %x | %u | %u | %lx | %lx | \"%31[^\"]\" |",
                        &t.Row, &t.Clean, &t.Mask, &t.NbOperandes, &t.SizeOperandes, &t.Source,
                        &t.Dest, Mnemonic);
    // A non-fatal check, since gtest's ASSERT macros return without a value and so do not compile
    // in a function that returns a vector.
    EXPECT_EQ(n, 8) << Line;
    t.Mnemonic = Mnemonic;
    Out.push_back(t);
  }
  return Out;
}

// Compares by position, so two rows exchanged in the table fail even when both are right in
// themselves. Order counts because several rows can match one opcode: $2040 fits both row 21
// (movea.l) and row 22 (move.l).
TEST(InstructionTable, EveryRowMatchesTheTranscription) {
  const std::vector<Transcribed> Expected = ParseRows();
  // Both counts must hold before the loop indexes the table by the transcription's length. The
  // constant and the array's real extent are checked apart, as one can change without the other;
  // rows 0 to 121 make 122.
  ASSERT_EQ(Expected.size(), static_cast<std::size_t>(NbInstructions));
  ASSERT_EQ(sizeof InstructionsTable / sizeof InstructionsTable[0], Expected.size());
  for (std::size_t i = 0; i < Expected.size(); ++i) {
    const Transcribed &e = Expected[i];
    const sInstructionList &r = InstructionsTable[i];
    // Adds the row number to each failure reported until the end of this pass of the loop, so the
    // checks below need no message of their own.
    SCOPED_TRACE("row " + std::to_string(i));
    // Checks the transcription rather than the table: a row deleted from the text would shift the
    // numbers after it.
    EXPECT_EQ(e.Row, static_cast<int>(i));
    EXPECT_EQ(r.CleanOpcode, e.Clean);
    EXPECT_EQ(r.Mask, e.Mask);
    EXPECT_EQ(r.NbOperandes, e.NbOperandes);
    EXPECT_EQ(r.SizeOperandes, e.SizeOperandes);
    // The step through 32 bits drops any sign extension: were the field signed with bit 31 set,
    // widening it directly to a 64-bit unsigned long would fill the upper half with ones and never
    // equal the parsed value.
    EXPECT_EQ(static_cast<unsigned long>(static_cast<std::uint32_t>(r.AllowedForSource)), e.Source);
    EXPECT_EQ(static_cast<unsigned long>(static_cast<std::uint32_t>(r.AllowedForDest)), e.Dest);
    ASSERT_NE(r.Mnemonic, nullptr);
    // Compares the characters, not the pointers, and is case-sensitive: row 91 is expected as
    // abcd.B with a capital B, unlike abcd.b in row 90.
    EXPECT_STREQ(r.Mnemonic, e.Mnemonic.c_str());
    // A pattern fixes only bits that its mask covers.
    EXPECT_EQ(r.CleanOpcode & ~r.Mask & 0xFFFF, 0);
  }
}

// Expands the grouped list into a map from row to code, then checks that map against the table. A
// size code mistyped in the table and in the row text alike would still fail here.
TEST(InstructionTable, SizeCodesAgreeWithTheirRowGroups) {
  std::map<int, unsigned> CodeOfRow;
  std::istringstream In(SizeGroups);
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.empty())
      continue;
    unsigned Code = 0;
    char Rest[512] = "";
    // The number before the colon is the code and the rest of the line is kept as text for
    // splitting: the line for code 14 gives Code 14 and Rest "58, 60".
    ASSERT_EQ(std::sscanf(Line.c_str(), "%u: %511[^\n]", &Code, Rest), 2) << Line;
    std::istringstream Items(Rest);
    std::string Item;
    while (std::getline(Items, Item, ',')) {
      int From = 0, To = 0;
      // An item is a range or a single row. " 50-54" converts two numbers and covers rows 50 to
      // 54; " 42" converts just one, so stoi, which skips the leading blank, sets both ends to 42.
      if (std::sscanf(Item.c_str(), " %d-%d", &From, &To) != 2)
        To = From = std::stoi(Item);
      for (int r = From; r <= To; ++r) {
        // Checked before the assignment below, which would silently replace the earlier code and
        // hide the repetition.
        EXPECT_FALSE(CodeOfRow.count(r)) << "row " << r << " listed twice";
        CodeOfRow[r] = Code;
      }
    }
  }
  // The map holds each row once, so this count together with the bound on Row below means that no
  // row of the table was left out of the groups.
  ASSERT_EQ(CodeOfRow.size(), static_cast<std::size_t>(NbInstructions));
  for (const auto &[Row, Code] : CodeOfRow) {
    // Fatal, because the next line uses Row as an index into the table.
    ASSERT_LT(Row, NbInstructions);
    EXPECT_EQ(InstructionsTable[Row].SizeOperandes, Code) << "row " << Row;
  }
}

// Collects both columns into one map by condition number, then compares each name with the CCodes
// entry at that number.
TEST(InstructionTable, ConditionNames) {
  std::map<int, std::string> Names;
  std::istringstream In(Conditions);
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.empty())
      continue;
    int a = 0, b = 0;
    char na[8] = "", nb[8] = "";
    // Each line carries two conditions eight apart: the first gives 0 with "ra" and 8 with "vc".
    // Four conversions mean that both halves were read; the limit of 7 characters fits the 8-byte
    // buffers.
    ASSERT_EQ(std::sscanf(Line.c_str(), "| %d | \"%7[^\"]\" | %d | \"%7[^\"]\" |", &a, na, &b, nb), 4)
        << Line;
    Names[a] = na;
    Names[b] = nb;
  }
  // Eight lines of two names make 16. A condition number written twice would overwrite its first
  // name and leave fewer entries.
  ASSERT_EQ(Names.size(), 16u);
  for (const auto &[Index, Name] : Names)
    EXPECT_STREQ(CCodes[Index], Name.c_str()) << "condition " << Index;
}

// Tries all 65536 opcodes, comparing the rows found by a scan of the whole table with those found
// through the opcode's group. Needs a rerun of thought whenever a row is added or moved, since the
// groups hold row indices.
TEST(InstructionTable, EveryOpcodesRowGroupHoldsEveryRowThatMatchesIt) {
  // The decoder walks only the group of an opcode: every row whose pattern
  // matches the opcode must be in it, in table order, or a first match could
  // be missed.
  for (unsigned Opcode = 0; Opcode < 0x10000; ++Opcode) {
    // Matching is filled in ascending row number, which is table order, and serves as the
    // reference. For $2040 it is 21, 22; for $F000, which no pattern covers, it stays empty.
    std::vector<int> Matching, Walked;
    for (int r = 0; r < NbInstructions; ++r)
      if ((Opcode & InstructionsTable[r].Mask) == InstructionsTable[r].CleanOpcode)
        Matching.push_back(r);
    // The cast loses nothing, as Opcode stays below 0x10000 here. The counter itself must be wider
    // than 16 bits, or it would wrap to 0 after 0xFFFF and the loop would not end.
    const sRowGroup &Group = RowGroups[RowGroupOf(static_cast<word>(Opcode))];
    // Rows of the group that do not match this opcode are passed over, so a group may hold more
    // rows than one opcode needs.
    for (int k = 0; k < Group.Count; ++k)
      if ((Opcode & InstructionsTable[Group.Rows[k]].Mask) ==
          InstructionsTable[Group.Rows[k]].CleanOpcode)
        Walked.push_back(Group.Rows[k]);
    // Vector equality covers content, order and repetition: a group giving 22, 21 for $2040 fails
    // just as one lacking row 21 does. The test stops at the first bad opcode, printed in decimal,
    // so $4E71 appears as 20081.
    ASSERT_EQ(Walked, Matching) << "opcode " << Opcode;
  }
}

} // namespace
