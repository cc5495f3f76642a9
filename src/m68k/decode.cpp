// The 68000 decoder: one instruction as data.
//
// A decoding position never leaves the image: a word that would lie past its
// last byte is not read, the position stops at the image end and the
// instruction is marked Overrun, so that one cut off by the end of the
// program is recognised and left alone.
#include "m68k/decode.h"

#include <array>

#include "m68k/table.h"

namespace {

// The reading position of one row's operands.
struct sReader {
  const tBuffer *Image;
  std::size_t Pos;
  bool Overrun;

  // Count bytes on, or to the image end (Overrun) when they are not all inside.
  void Skip(std::size_t Count) {
    if (InImage(Image, Pos, Count)) {
      Pos += Count;
    } else {
      Overrun = true;
      Pos = Image->Size;
    }
  }
  // The big-endian word at the position, which then steps over it; false
  // (Value 0, the position at the image end) when it is not inside.
  bool Take(word &Value) {
    Value = 0;
    const bool Inside = WordAt(Image, Pos, Value);
    Skip(2);
    return Inside;
  }
};

// The brief extension word of the indexed modes: bit 15 address (1) or data
// (0) index register, bits 12-14 its number, bit 11 long (1) or word (0)
// index, bits 0-7 a signed displacement; bits 8-10 are not looked at.
[[gnu::always_inline]] inline void TakeIndex(sReader &r, sOperand &o) {
  word Ext = 0;
  o.NbWords = 1;
  o.Inside = r.Take(Ext);
  o.Index = static_cast<std::uint8_t>(((Ext >> 12) & 7) | ((Ext & 0x8000) ? 8 : 0) |
                                      ((Ext & 0x0800) ? 16 : 0));
  o.Value = static_cast<longword>(static_cast<std::int32_t>(static_cast<std::int8_t>(Ext & 0xFF)));
}

// The effective address of mode Mode and register Reg, for a row of size
// Size. Gives its kind (the operand-kind bit of its mode), 0 for the mode 7
// registers that name no mode.
[[gnu::always_inline]] inline std::int32_t DecodeEA(sReader &r, int Mode, int Reg, int Size,
                                                   sOperand &o) {
  o.Reg = static_cast<std::uint8_t>(Reg);
  o.At = static_cast<word>(r.Pos);
  word High = 0;
  word Low = 0;
  switch (Mode) {
  case 0:
    o.Mode = ModeDn;
    return KindDn;
  case 1:
    o.Mode = ModeAn;
    return KindAn;
  case 2:
    o.Mode = ModeInd;
    return KindInd;
  case 3:
    o.Mode = ModePostInc;
    return KindPostInc;
  case 4:
    o.Mode = ModePreDec;
    return KindPreDec;
  case 5:
    o.Mode = ModeDisp;
    o.NbWords = 1;
    o.Inside = r.Take(Low);
    o.Value = static_cast<longword>(static_cast<std::int32_t>(static_cast<std::int16_t>(Low)));
    return KindDisp;
  case 6:
    o.Mode = ModeIndex;
    TakeIndex(r, o);
    return KindIndex;
  default:
    break;
  }
  // Mode 7: the register field chooses among the modes without a register.
  o.Reg = 0;
  switch (Reg) {
  case 0: // absolute short
    o.Mode = ModeAbsW;
    o.NbWords = 1;
    o.Inside = r.Take(Low);
    o.Lookup = o.WordLookup = true;
    o.Value = Low;
    return KindAbsW;
  case 1: { // absolute long
    o.Mode = ModeAbsL;
    o.NbWords = 2;
    const bool HighInside = r.Take(High);
    o.Inside = r.Take(Low) && HighInside;
    o.Lookup = true;
    o.Value = (longword(High) << 16) | Low;
    return KindAbsL;
  }
  case 2: // 16-bit displacement from the address of the extension word
    o.Mode = ModePCDisp;
    o.NbWords = 1;
    o.Inside = r.Take(Low);
    o.Value = static_cast<longword>(static_cast<std::int32_t>(static_cast<std::int16_t>(Low)));
    o.Target = static_cast<word>(o.At + static_cast<std::int16_t>(Low));
    return KindPCDisp;
  case 3:
    o.Mode = ModePCIndex;
    TakeIndex(r, o);
    return KindPCIndex;
  case 4: // immediate data whose width is the row's size
    o.Mode = ModeImm;
    switch (Size) {
    case 1: // byte: the low byte of one word
    case 7: // btst dn,#imm tests a bit of an immediate byte
      o.NbWords = 1;
      o.Inside = r.Take(Low);
      o.Value = Low & 0xFF;
      break;
    case 2:
      o.NbWords = 1;
      o.Inside = r.Take(Low);
      o.Lookup = o.WordLookup = true;
      o.Value = Low;
      break;
    case 4: {
      o.NbWords = 2;
      const bool HighInside = r.Take(High);
      o.Inside = r.Take(Low) && HighInside;
      o.Lookup = true;
      o.Value = (longword(High) << 16) | Low;
      break;
    }
    default: // no width: no word
      break;
    }
    return KindImm;
  default:
    o.Mode = ModeNone;
    return 0;
  }
}

// The value kinds: immediate data, quick value, trap vector, byte in the
// opcode; with Relative, a branch displacement that reaches a target. The
// value is kept as the listing prints it: data of one word or byte sign
// extended, the others as they are.
[[gnu::noinline]] void DecodeValue(sReader &r, word Opcode, std::int32_t Kind, bool Relative,
                                   int Size, sOperand &o) {
  const word PointTo = static_cast<word>(r.Pos);
  longword Value = 0;
  std::int32_t SValue = 0;
  o.Mode = ModeValue;
  o.At = PointTo;
  switch (Kind) {
  case KindImm: {
    word First = 0;
    const bool FirstInside = r.Take(First);
    o.Lookup = true;
    if (Size == 4) {
      word Second = 0;
      o.NbWords = 2;
      o.Inside = r.Take(Second) && FirstInside;
      Value = (longword(First) << 16) | Second;
    } else {
      o.NbWords = 1;
      o.Inside = FirstInside;
      o.WordLookup = true;
      if (Size == 1) {
        Value = First & 0xFF;
        SValue = static_cast<std::int8_t>(Value);
      } else {
        Value = First;
        SValue = static_cast<std::int16_t>(First);
      }
    }
    break;
  }
  case KindQuick:
    Value = static_cast<longword>(QuickField(Opcode));
    if (Value == 0)
      Value = 8;
    break;
  case KindVector:
    Value = static_cast<longword>(VectorField(Opcode));
    break;
  default: // KindByte
    Value = static_cast<longword>(ByteField(Opcode));
    SValue = static_cast<std::int8_t>(Value);
    break;
  }
  if (SValue == 0)
    SValue = static_cast<std::int32_t>(Value);
  o.Value = static_cast<longword>(SValue);
  if (Relative) {
    // Both displacement forms count from the word after the opcode.
    o.Mode = ModeBranch;
    o.Target = static_cast<word>(PointTo + static_cast<longword>(SValue));
  }
}

// A movem register list: the mask names d0 in bit 0 and a7 in bit 15, except
// with a predecrement address, where the 68000 stores it the other way round
// (d0 in bit 15). The value holds it in the first order.
[[gnu::noinline]] void DecodeRegisterList(sReader &r, word Opcode, sOperand &o) {
  word Mask = 0;
  o.Mode = ModeRegList;
  o.At = static_cast<word>(r.Pos);
  o.NbWords = 1;
  o.Inside = r.Take(Mask);
  if (EaMode(Opcode) == 4) {
    word Reversed = 0;
    for (int i = 0; i < 16; ++i)
      if (Mask & (1u << i))
        Reversed = static_cast<word>(Reversed | (0x8000u >> i));
    Mask = Reversed;
  }
  o.Value = Mask;
}

// One operand of a row, read as its code says, into o.
[[gnu::always_inline]] inline void DecodeOperand(sReader &r, word Opcode, tOperandRead Read,
                                                 int Size, sOperand &o) {
  o = sOperand{};
  o.Inside = true;
  switch (Read) {
  case ReadEA:
    DecodeEA(r, EaMode(Opcode), EaReg(Opcode), Size, o);
    break;
  case ReadMoveEA:
    DecodeEA(r, MoveEaMode(Opcode), MoveEaReg(Opcode), Size, o);
    break;
  case ReadPairPreDec: // the source of a register-pair form, from bits 0-2
    o.Mode = ModePreDec;
    o.Reg = static_cast<std::uint8_t>(LowReg(Opcode));
    break;
  case ReadPairPostInc:
    o.Mode = ModePostInc;
    o.Reg = static_cast<std::uint8_t>(LowReg(Opcode));
    break;
  case ReadAn:
    o.Mode = ModeAn;
    o.Reg = static_cast<std::uint8_t>(HighReg(Opcode));
    break;
  case ReadDn:
    o.Mode = ModeDn;
    o.Reg = static_cast<std::uint8_t>(HighReg(Opcode));
    break;
  case ReadAnLow:
    o.Mode = ModeAn;
    o.Reg = static_cast<std::uint8_t>(LowReg(Opcode));
    break;
  case ReadDnLow:
    o.Mode = ModeDn;
    o.Reg = static_cast<std::uint8_t>(LowReg(Opcode));
    break;
  case ReadSR: // the byte-sized forms reach only the condition-code byte
    o.Mode = Size == 1 ? ModeCCR : ModeSR;
    break;
  case ReadUSP:
    o.Mode = ModeUSP;
    break;
  case ReadDispLow: // movep: d16(ay), the register in bits 0-2
    DecodeEA(r, 5, LowReg(Opcode), Size, o);
    break;
  case ReadPreDec: // the destination of the register-pair forms
    o.Mode = ModePreDec;
    o.Reg = static_cast<std::uint8_t>(HighReg(Opcode));
    break;
  case ReadPostInc:
    o.Mode = ModePostInc;
    o.Reg = static_cast<std::uint8_t>(HighReg(Opcode));
    break;
  case ReadRegList:
    DecodeRegisterList(r, Opcode, o);
    break;
  case ReadImm:
    DecodeValue(r, Opcode, KindImm, false, Size, o);
    break;
  case ReadQuick:
    DecodeValue(r, Opcode, KindQuick, false, Size, o);
    break;
  case ReadVector:
    DecodeValue(r, Opcode, KindVector, false, Size, o);
    break;
  case ReadByte:
    DecodeValue(r, Opcode, KindByte, false, Size, o);
    break;
  case ReadBranch16:
    DecodeValue(r, Opcode, KindImm, true, Size, o);
    break;
  case ReadBranch8:
    DecodeValue(r, Opcode, KindByte, true, Size, o);
    break;
  case ReadNone:
    break;
  }
}

// Reads the operands of row r from the word after the opcode: every one of a
// row that fits, the ones up to the refused one of a row that does not.
// Gives the number read; the reader's position is where the row ends.
[[gnu::always_inline]] inline int DecodeRow(int r, word Opcode, int Size, tFit Fit,
                                             sReader &Reader, sOperand (&Out)[2]) {
  const sRowReads &Reads = RowReads[r];
  if (Reads.Count == 0)
    return 0;
  const int Count = (Reads.Count == 2 && Fit != RefusedSource) ? 2 : 1;
  if (Reads.MaskFirst) {
    // movem from memory: the mask word comes first, the source's extension
    // words after it.
    const std::size_t MaskAt = Reader.Pos;
    Reader.Skip(2);
    DecodeOperand(Reader, Opcode, Reads.Source, Size, Out[0]);
    if (Count == 2) {
      const std::size_t End = Reader.Pos;
      Reader.Pos = MaskAt;
      DecodeOperand(Reader, Opcode, Reads.Dest, Size, Out[1]);
      Reader.Pos = End;
    }
    return Count;
  }
  DecodeOperand(Reader, Opcode, Reads.Source, Size, Out[0]);
  if (Count == 2)
    DecodeOperand(Reader, Opcode, Reads.Dest, Size, Out[1]);
  return Count;
}

// The flow of an instruction of row r with mnemonic form Form.
tFlow FlowOfRow(int r, int Form) {
  const tFlow f = RowFlows[r];
  return f == FlowBranch && Form != 0 ? FlowConditional : f;
}

[[gnu::always_inline]] inline void Finish(sInstruction &Out, int r, const sRowSize &Sized, const sReader &Reader, int Count) {
  Out.Row = static_cast<std::int16_t>(r);
  Out.Size = static_cast<std::int16_t>(Sized.Size);
  Out.Form = static_cast<std::uint8_t>(Sized.Form);
  Out.NbOperands = static_cast<std::uint8_t>(Count);
  Out.Overrun = Reader.Overrun;
  Out.Length = static_cast<std::uint8_t>(Reader.Pos - Out.Offset);
  Out.Flow = FlowOfRow(r, Sized.Form);
}

} // namespace

bool DecodeInstruction(const tBuffer *Image, word Offset, sInstruction &Out) {
  Out.Offset = Offset;
  Out.Opcode = 0;
  Out.Row = -1;
  Out.Size = 0;
  Out.Form = 0;
  Out.NbOperands = 0;
  Out.Length = 2;
  Out.Overrun = false;
  Out.Flow = FlowNext;
  Out.NbTrials = 0;
  Out.LastTry = 0;
  if (!WordAt(Image, Offset, Out.Opcode))
    return false;
  const word Opcode = Out.Opcode;
  const std::uint8_t Plan = RowPlanOf(Opcode);
  const int Winner = (Plan & RowPlanNone) == RowPlanNone ? -1 : (Plan & RowPlanNone) - 1;

  if (!(Plan & RowPlanTrials)) {
    if (Winner < 0)
      return true;
    sReader Reader{Image, std::size_t(Offset) + 2, false};
    const sRowSize Sized = RowSize(Winner, Opcode);
    const int Count = DecodeRow(Winner, Opcode, Sized.Size, Fits, Reader, Out.Operands);
    Finish(Out, Winner, Sized, Reader, Count);
    return true;
  }

  // The walk: every row that matches, in table order, up to the one that fits.
  const sRowGroup &Candidates = RowGroups[RowGroupOf(Opcode)];
  int Try = 0;
  for (int k = 0; k < Candidates.Count; ++k) {
    const int r = Candidates.Rows[k];
    const sInstructionList &Row = InstructionsTable[r];
    if ((Opcode & Row.Mask) != Row.CleanOpcode || AddedRowRefuses(r, Opcode))
      continue;
    Out.LastTry = static_cast<std::uint8_t>(Try);
    const tFit Fit = RowFit(r, Opcode);
    sReader Reader{Image, std::size_t(Offset) + 2, false};
    const sRowSize Sized = RowSize(r, Opcode);
    if (Fit == Fits) {
      const int Count = DecodeRow(r, Opcode, Sized.Size, Fit, Reader, Out.Operands);
      Finish(Out, r, Sized, Reader, Count);
      return true;
    }
    sOperand Ops[2];
    if (Fit != RefusedSize) {
      const int Count = DecodeRow(r, Opcode, Sized.Size, Fit, Reader, Ops);
      for (int i = 0; i < Count && Out.NbTrials < MaxTrialOperands; ++i)
        Out.Trials[Out.NbTrials++] = {Ops[i], static_cast<std::uint8_t>(Try)};
    }
    ++Try;
  }
  return true;
}
