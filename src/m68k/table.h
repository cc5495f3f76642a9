// The 68000 instruction table: the operand kinds, the rows, the row groups
// that the decoder walks, the mnemonic texts, and the opcode's bit fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/types.h"
#include "run/model.h"

// Operand kinds: bits of AllowedForSource and AllowedForDest. The mode bits
// (0-11) are also the kinds of the effective addresses that the decoder meets.
constexpr std::int32_t KindDn = 0x00000001;
constexpr std::int32_t KindAn = 0x00000002;
constexpr std::int32_t KindInd = 0x00000004;
constexpr std::int32_t KindPostInc = 0x00000008;
constexpr std::int32_t KindPreDec = 0x00000010;
constexpr std::int32_t KindDisp = 0x00000020;
constexpr std::int32_t KindIndex = 0x00000040;
constexpr std::int32_t KindAbsW = 0x00000080;
constexpr std::int32_t KindAbsL = 0x00000100;
constexpr std::int32_t KindPCDisp = 0x00000200;
constexpr std::int32_t KindPCIndex = 0x00000400;
constexpr std::int32_t KindImm = 0x00000800;
constexpr std::int32_t KindQuick = 0x00001000;
constexpr std::int32_t KindVector = 0x00002000;
constexpr std::int32_t KindByte = 0x00004000;
constexpr std::int32_t KindSR = 0x00008000;
constexpr std::int32_t KindRegList = 0x00010000;
constexpr std::int32_t KindUSP = 0x00020000;
constexpr std::int32_t KindMoveEA = 0x00040000;
constexpr std::int32_t KindEA = 0x00080000;
constexpr std::int32_t KindRelative = 0x00100000;
constexpr std::int32_t KindDnLow = 0x00200000;
constexpr std::int32_t KindAnLow = 0x00400000;

struct sInstructionList {
  word CleanOpcode;
  word Mask;
  word NbOperandes;
  word SizeOperandes;
  std::int32_t AllowedForSource;
  std::int32_t AllowedForDest;
  const char *Mnemonic;
};

constexpr int NbInstructions = 122;
extern const sInstructionList InstructionsTable[NbInstructions];
// The rows from this one on (movep, tas) complete the 68000's instructions.
constexpr int FirstAddedRow = 117;
extern const char *const CCodes[16];

// The rows whose pattern an opcode with given top ten bits (the operation
// and, for most, the size field) can match, in table order, made from the
// table when doorstep is compiled. Walking them instead of the whole table
// finds the same first row that fits, with a few comparisons instead of up to
// 118. No group holds more than 15 rows (the build checks it), so the 1,024
// groups take 16 KB.
constexpr int RowGroupBits = 10;
constexpr std::size_t NbRowGroups = std::size_t(1) << RowGroupBits;
constexpr unsigned RowGroupOf(word Opcode) { return Opcode >> (16 - RowGroupBits); }
struct sRowGroup {
  std::uint8_t Count;
  std::uint8_t Rows[15];
};
extern const std::array<sRowGroup, NbRowGroups> RowGroups;
// The mnemonic of each row in each of its forms, made from the table when
// doorstep is compiled. The form is the size field (0 to 2) of a sized row,
// the condition (0 to 15) of a "CC" row, and for an "F" row 3 when it shifts
// left plus the size field of a sized one.
struct sMnemonicText {
  char Text[11];
  std::uint8_t Length;
};
extern const std::array<std::array<sMnemonicText, 16>, NbInstructions> MnemonicTexts;
// How an instruction of each row changes the flow, by its mnemonic, made from
// the table when doorstep is compiled. FlowBranch stands for the Bcc rows,
// whose condition 0 (bra) branches and whose others are conditional.
extern const std::array<tFlow, NbInstructions> RowFlows;

// Opcode bit fields.
constexpr int ConditionField(word Op) { return (Op >> 8) & 0xF; } // Bcc, DBcc, Scc
constexpr int SizeField(word Op) { return (Op >> 6) & 3; }       // 00 byte, 01 word, 10 long
constexpr int EaMode(word Op) { return (Op >> 3) & 7; }          // general layout
constexpr int EaReg(word Op) { return Op & 7; }
constexpr int MoveEaMode(word Op) { return (Op >> 6) & 7; }      // move destination layout
constexpr int MoveEaReg(word Op) { return (Op >> 9) & 7; }
constexpr int HighReg(word Op) { return (Op >> 9) & 7; }         // register in bits 9-11
constexpr int LowReg(word Op) { return Op & 7; }                 // register in bits 0-2
constexpr int QuickField(word Op) { return (Op >> 9) & 7; }      // addq/subq/shift count, 0 for 8
constexpr int VectorField(word Op) { return Op & 0xF; }          // trap vector
constexpr int ByteField(word Op) { return Op & 0xFF; }           // moveq data, short branch
constexpr bool LeftBit(word Op) { return (Op & 0x100) != 0; }    // shift and rotate direction

// Which row fits each opcode, found from the opcode's fields when doorstep
// is compiled: bits 0-6 the row plus 1 (RowPlanNone for none), bit 7 set when
// rows tried before it (or, for none, any row tried) were refused after
// reading operands that can meet labels or stored references elsewhere than
// the fitting row's do: their reads are replayed by the trace step.
constexpr std::uint8_t RowPlanNone = 0x7F;
constexpr std::uint8_t RowPlanTrials = 0x80;
static_assert(NbInstructions < RowPlanNone, "a row number and 1 fit in seven bits");
// The plans are kept in two levels: the 1,024 blocks of 64 opcodes (by
// their ten high bits) are some 90 distinct blocks, so that both levels, 7 KB,
// stay in the processor's nearest cache where one plan for each of the
// 65,536 opcodes (64 KB) does not; on a program's instructions, spread over
// that table, the look-up waited for memory at nearly every one.
constexpr int PlanBlockBits = 6;
constexpr int MaxPlanBlocks = 128;
struct sRowPlans {
  std::uint8_t Blocks[MaxPlanBlocks][1 << PlanBlockBits]; // the distinct blocks
  std::uint8_t BlockOf[0x10000 >> PlanBlockBits];         // for each block of opcodes
};
extern const sRowPlans RowPlans;
inline const std::uint8_t &RowPlanOf(word Opcode) {
  return RowPlans.Blocks[RowPlans.BlockOf[Opcode >> PlanBlockBits]]
                        [Opcode & ((1 << PlanBlockBits) - 1)];
}

// How far row r gets with Opcode: refused for its size field, refused at its
// source, at its destination, or fitting.
enum tFit { RefusedSize, RefusedSource, RefusedDest, Fits };
tFit RowFit(int r, word Opcode);
// What a row's size and mnemonic form come from, made from the table when
// doorstep is compiled, so that decoding reads no mnemonic text: a sized row
// (size field in bits 6-7) or its fixed size, and where the form comes from.
enum tFormOf : std::uint8_t { FormOfSize, FormOfCondition, FormOfShift };
// bra.w and bsr.w, the rows that an assembler would shorten.
enum tLongBranch : std::uint8_t { NotLongBranch, LongBra, LongBsr };
struct sRowShape {
  bool Sized;
  std::uint8_t FixedSize; // the row's own size code, when not Sized
  tFormOf FormOf;
  tLongBranch LongBranch;
};
extern const std::array<sRowShape, NbInstructions> RowShapes;

// The size of a row for an opcode (the width of a sized row's size field, 0
// for size field 11, which fits no sized row), and the form of its mnemonic.
struct sRowSize {
  int Size;
  int Form;
};
inline sRowSize RowSize(int r, word Opcode) {
  const sRowShape &Shape = RowShapes[r];
  int Size = Shape.FixedSize;
  int Form = 0;
  if (Shape.Sized) {
    const int Field = SizeField(Opcode);
    Size = Field == 3 ? 0 : (1 << Field);
    Form = Field;
  }
  if (Shape.FormOf == FormOfCondition)
    Form = ConditionField(Opcode);
  else if (Shape.FormOf == FormOfShift && LeftBit(Opcode))
    Form += 3;
  return {Size, Form};
}

// How each operand of a row is read, made from its kind set when doorstep is
// compiled.
enum tOperandRead : std::uint8_t {
  ReadNone,
  ReadEA,          // the effective address of bits 0-5
  ReadMoveEA,      // the move destination of bits 6-11
  ReadPairPreDec,  // -(ay) of a register-pair form, ay in bits 0-2
  ReadPairPostInc, // (ay)+ of cmpm
  ReadAn,          // an address register in bits 9-11
  ReadDn,          // a data register in bits 9-11
  ReadAnLow,       // an address register in bits 0-2
  ReadDnLow,       // a data register in bits 0-2
  ReadSR,          // sr, or ccr for a byte-sized row
  ReadUSP,
  ReadDispLow,     // d16(ay) of movep, ay in bits 0-2
  ReadPreDec,      // -(ax) of a register-pair form, ax in bits 9-11
  ReadPostInc,     // (ax)+ of cmpm
  ReadRegList,     // a movem mask word
  ReadImm,         // immediate data of the row's size
  ReadQuick,       // the quick value of bits 9-11
  ReadVector,      // the trap vector of bits 0-3
  ReadByte,        // the byte of moveq
  ReadBranch16,    // a 16-bit branch displacement
  ReadBranch8,     // the 8-bit branch displacement of the opcode
};
struct sRowReads {
  tOperandRead Source, Dest;
  std::uint8_t Count;
  bool MaskFirst; // movem from memory: the mask word comes before the source's words
};
extern const std::array<sRowReads, NbInstructions> RowReads;
// The rows added for the rest of the 68000's instructions are checked before
// anything of them is read: refused, they leave nothing behind, and the words
// that they refuse are listed as they always were.
bool AddedRowRefuses(int r, word Opcode);
