// The 68000 decoder: one instruction as data.
//
// A decoding position never leaves the image: a word that would lie past its
// last byte is not read, the position stops at the image end and the
// instruction is marked Overrun, so that one cut off by the end of the
// program is recognised and left alone.
#include "m68k/decode.h"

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
void TakeIndex(sReader &r, sOperand &o) {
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
std::int32_t DecodeEA(sReader &r, int Mode, int Reg, int Size, sOperand &o) {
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
void DecodeValue(sReader &r, word Opcode, std::int32_t Kind, bool Relative, int Size,
                 sOperand &o) {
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
void DecodeRegisterList(sReader &r, word Opcode, sOperand &o) {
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

// sbcd, subx, abcd, addx -(ay),-(ax) and cmpm (ay)+,(ax)+: the memory form
// of these instructions has 001 in bits 3-5 (the R/M bit set), the source
// register in bits 0-2 and the destination in bits 9-11. Their source kind
// set is the field bit with the predecrement or postincrement bit alone.
constexpr bool IsRegisterPairSource(std::int32_t Allowed) {
  return Allowed == (KindEA | KindPreDec) || Allowed == (KindEA | KindPostInc);
}

// The kind of the effective address of mode Mode and register Reg, without
// reading anything.
constexpr std::int32_t KindOfMode(int Mode, int Reg) {
  if (Mode < 7)
    return std::int32_t(1) << Mode;
  return Reg <= 4 ? KindAbsW << Reg : 0;
}

// Whether an operand of the kind set Allowed fits the opcode, for a row of
// size Size. Only the effective addresses and the register-pair sources can
// be refused.
constexpr bool OperandFits(std::int32_t Allowed, word Opcode, int Size) {
  Allowed &= ~KindRelative;
  if (IsRegisterPairSource(Allowed))
    return EaMode(Opcode) == 1;
  std::int32_t Kind = 0;
  if (Allowed & KindEA)
    Kind = KindOfMode(EaMode(Opcode), EaReg(Opcode));
  else if (Allowed & KindMoveEA)
    Kind = KindOfMode(MoveEaMode(Opcode), MoveEaReg(Opcode));
  else
    return true;
  // A byte-sized operation never takes an address register on the 68000.
  return (Kind & Allowed) != 0 && !(Size == 1 && Kind == KindAn);
}

// The size of row r for Opcode (the width of a sized row's size field, 0 for
// size field 11, which fits no sized row), and the form of its mnemonic.
struct sRowSize {
  int Size;
  int Form;
};
constexpr sRowSize RowSize(const sInstructionList &Row, word Opcode) {
  int Size = Row.SizeOperandes;
  int Form = 0;
  if (Row.SizeOperandes & 8) {
    const int Field = SizeField(Opcode);
    Size = Field == 3 ? 0 : (1 << Field);
    Form = Field;
  }
  if (Row.Mnemonic[0] == 'C')
    Form = ConditionField(Opcode);
  else if (Row.Mnemonic[0] == 'F' && LeftBit(Opcode))
    Form += 3;
  return {Size, Form};
}

// How far row r gets with Opcode: refused for its size field, refused at its
// source, at its destination, or fitting.
enum tFit { RefusedSize, RefusedSource, RefusedDest, Fits };
constexpr tFit RowFit(int r, word Opcode) {
  const sInstructionList &Row = InstructionsTable[r];
  const int Size = RowSize(Row, Opcode).Size;
  if (Size == 0 && (Row.SizeOperandes & 8))
    return RefusedSize;
  if (Row.NbOperandes >= 1 && !OperandFits(Row.AllowedForSource, Opcode, Size))
    return RefusedSource;
  if (Row.NbOperandes == 2 && !OperandFits(Row.AllowedForDest, Opcode, Size))
    return RefusedDest;
  return Fits;
}

// The rows added for the rest of the 68000's instructions are checked before
// anything of them is read: refused, they leave nothing behind, and the words
// that they refuse are listed as they always were.
bool AddedRowRefuses(int r, word Opcode) {
  return r >= FirstAddedRow && RowFit(r, Opcode) != Fits;
}

// One operand of a row.
sOperand DecodeOperand(sReader &r, word Opcode, std::int32_t Allowed, int Size) {
  sOperand o;
  const bool Relative = (Allowed & KindRelative) != 0;
  Allowed &= ~KindRelative;
  if (IsRegisterPairSource(Allowed)) {
    o.Mode = (Allowed & KindPreDec) ? ModePreDec : ModePostInc;
    o.Reg = static_cast<std::uint8_t>(LowReg(Opcode));
    return o;
  }
  if (Allowed & KindEA) {
    DecodeEA(r, EaMode(Opcode), EaReg(Opcode), Size, o);
    return o;
  }
  if (Allowed & KindMoveEA) {
    DecodeEA(r, MoveEaMode(Opcode), MoveEaReg(Opcode), Size, o);
    return o;
  }
  switch (Allowed) {
  case KindAn:
    o.Mode = ModeAn;
    o.Reg = static_cast<std::uint8_t>(HighReg(Opcode));
    break;
  case KindDn:
    o.Mode = ModeDn;
    o.Reg = static_cast<std::uint8_t>(HighReg(Opcode));
    break;
  case KindAnLow:
    o.Mode = ModeAn;
    o.Reg = static_cast<std::uint8_t>(LowReg(Opcode));
    break;
  case KindDnLow:
    o.Mode = ModeDn;
    o.Reg = static_cast<std::uint8_t>(LowReg(Opcode));
    break;
  case KindSR: // the byte-sized forms reach only the condition-code byte
    o.Mode = Size == 1 ? ModeCCR : ModeSR;
    break;
  case KindUSP:
    o.Mode = ModeUSP;
    break;
  case KindDisp: // movep: d16(ay), the register in bits 0-2
    DecodeEA(r, 5, LowReg(Opcode), Size, o);
    break;
  case KindPreDec: // destination of the register-pair forms
    o.Mode = ModePreDec;
    o.Reg = static_cast<std::uint8_t>(HighReg(Opcode));
    break;
  case KindPostInc:
    o.Mode = ModePostInc;
    o.Reg = static_cast<std::uint8_t>(HighReg(Opcode));
    break;
  case KindRegList:
    DecodeRegisterList(r, Opcode, o);
    break;
  case KindImm:
  case KindQuick:
  case KindVector:
  case KindByte:
    DecodeValue(r, Opcode, Allowed, Relative, Size, o);
    break;
  default: // no operand
    break;
  }
  return o;
}

// Reads the operands of row r from the word after the opcode: every one of a
// row that fits, the ones up to the refused one of a row that does not.
// Gives the number read; Out's position is where the row ends.
int DecodeRow(int r, word Opcode, tFit Fit, sReader &Reader, sOperand (&Out)[2]) {
  const sInstructionList &Row = InstructionsTable[r];
  const int Size = RowSize(Row, Opcode).Size;
  if (Row.NbOperandes == 0)
    return 0;
  const int Count = (Row.NbOperandes == 2 && Fit != RefusedSource) ? 2 : 1;
  if (Row.NbOperandes == 2 && Row.AllowedForDest == KindRegList) {
    // movem from memory: the mask word comes first, the source's extension
    // words after it.
    const std::size_t MaskAt = Reader.Pos;
    Reader.Skip(2);
    Out[0] = DecodeOperand(Reader, Opcode, Row.AllowedForSource, Size);
    if (Count == 2) {
      const std::size_t End = Reader.Pos;
      Reader.Pos = MaskAt;
      Out[1] = DecodeOperand(Reader, Opcode, Row.AllowedForDest, Size);
      Reader.Pos = End;
    }
    return Count;
  }
  Out[0] = DecodeOperand(Reader, Opcode, Row.AllowedForSource, Size);
  if (Count == 2)
    Out[1] = DecodeOperand(Reader, Opcode, Row.AllowedForDest, Size);
  return Count;
}

// How an instruction of row r changes the flow, by its mnemonic.
constexpr tFlow FlowOfRow(int r, int Form) {
  const char *m = InstructionsTable[r].Mnemonic;
  auto Is = [m](const char *t) {
    int i = 0;
    for (; t[i]; ++i)
      if (m[i] != t[i])
        return false;
    return m[i] == '\0';
  };
  if (Is("rts"))
    return FlowReturn;
  if (Is("jmp"))
    return FlowJump;
  if (Is("jsr") || Is("bsr.w") || Is("bsr.s"))
    return FlowCall;
  if (Is("CCb.w") || Is("CCb.s"))
    return Form == 0 ? FlowBranch : FlowConditional;
  if (Is("CCdb"))
    return FlowConditional;
  return FlowNext;
}

// Which row fits each opcode, found once per opcode and kept: bits 0-6 the
// row plus 1 (NoRow for none), bit 7 set when rows before it (or, for no
// row, any row) were refused after reading operands, whose trials the trace
// step replays. 0 for an opcode not looked at yet.
constexpr std::uint8_t NoRow = 0x7F;
constexpr std::uint8_t HasTrials = 0x80;
static_assert(NbInstructions < NoRow, "a row number and 1 fit in seven bits");
std::uint8_t Plans[0x10000];

std::uint8_t PlanOf(word Opcode) {
  std::uint8_t &Plan = Plans[Opcode];
  if (Plan)
    return Plan;
  std::uint8_t Found = NoRow;
  std::uint8_t Trials = 0;
  const sRowGroup &Candidates = RowGroups[RowGroupOf(Opcode)];
  for (int k = 0; k < Candidates.Count && Found == NoRow; ++k) {
    const int r = Candidates.Rows[k];
    const sInstructionList &Row = InstructionsTable[r];
    if ((Opcode & Row.Mask) != Row.CleanOpcode || AddedRowRefuses(r, Opcode))
      continue;
    const tFit Fit = RowFit(r, Opcode);
    if (Fit == Fits)
      Found = static_cast<std::uint8_t>(r + 1);
    else if (Fit != RefusedSize)
      Trials = HasTrials;
  }
  Plan = static_cast<std::uint8_t>(Found | Trials);
  return Plan;
}

void Finish(sInstruction &Out, int r, const sReader &Reader, const sOperand (&Ops)[2], int Count) {
  const sInstructionList &Row = InstructionsTable[r];
  const sRowSize Sized = RowSize(Row, Out.Opcode);
  Out.Row = static_cast<std::int16_t>(r);
  Out.Size = static_cast<std::int16_t>(Sized.Size);
  Out.Form = static_cast<std::uint8_t>(Sized.Form);
  Out.NbOperands = static_cast<std::uint8_t>(Count);
  Out.Operands[0] = Ops[0];
  Out.Operands[1] = Ops[1];
  Out.Overrun = Reader.Overrun;
  Out.Length = static_cast<std::uint8_t>(Reader.Pos - Out.Offset);
  Out.Flow = FlowOfRow(r, Sized.Form);
}

} // namespace

bool DecodeInstruction(const tBuffer *Image, word Offset, sInstruction &Out) {
  Out = sInstruction();
  Out.Offset = Offset;
  if (!WordAt(Image, Offset, Out.Opcode))
    return false;
  const word Opcode = Out.Opcode;
  const std::uint8_t Plan = PlanOf(Opcode);
  const int Winner = (Plan & NoRow) == NoRow ? -1 : (Plan & NoRow) - 1;

  if (!(Plan & HasTrials)) {
    if (Winner < 0)
      return true;
    sReader Reader{Image, std::size_t(Offset) + 2, false};
    sOperand Ops[2];
    const int Count = DecodeRow(Winner, Opcode, Fits, Reader, Ops);
    Finish(Out, Winner, Reader, Ops, Count);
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
    sOperand Ops[2];
    if (Fit == Fits) {
      const int Count = DecodeRow(r, Opcode, Fit, Reader, Ops);
      Finish(Out, r, Reader, Ops, Count);
      return true;
    }
    if (Fit != RefusedSize) {
      const int Count = DecodeRow(r, Opcode, Fit, Reader, Ops);
      for (int i = 0; i < Count && Out.NbTrials < MaxTrialOperands; ++i)
        Out.Trials[Out.NbTrials++] = {Ops[i], static_cast<std::uint8_t>(Try)};
    }
    ++Try;
  }
  return true;
}
