// The 68000 disassembler: effective addresses, operands and one instruction.
//
// All reading goes through the image in the global Buffer. A decoding
// position never leaves the image: a word that would lie past its last byte
// is not read, the position stops at the image end and Overrun is set, so an
// instruction cut off by the end of the program is recognised and left alone.
#include "m68k/disasm.h"

#include <cstring>

#include "base/image.h"
#include "base/output.h"
#include "base/text.h"
#include "run/run.h"

std::int16_t Size = 0;
std::int32_t EAType = 0;
sListItem *ItemToDelete = nullptr;
word Referenced = 0;
bool Overrun = false;

namespace {

// Program offset of a position inside the image.
word OffsetOf(const byte *At) { return static_cast<word>(At - Buffer->File); }

// The position Count bytes after Code, or the image end (with Overrun set)
// when those bytes are not all inside the image.
byte *Skip(byte *Code, std::size_t Count) {
  const std::size_t Offset = static_cast<std::size_t>(Code - Buffer->File);
  if (InImage(Buffer, Offset, Count))
    return Code + Count;
  Overrun = true;
  return Buffer->File + Buffer->Size;
}

// Reads the big-endian word at Code and moves Code past it. False (Value 0,
// Overrun set, Code at the image end) when the word is not inside the image.
bool TakeWord(byte *&Code, word &Value) {
  Value = 0;
  const bool Inside = WordAt(Buffer, static_cast<std::size_t>(Code - Buffer->File), Value);
  Code = Skip(Code, 2);
  return Inside;
}

// The writer of an operand text, with the operand room of str.
TextWriter Operand(char *str) { return TextWriter(str, str + OperandTextMax); }

// The digit of a register number, which a 3-bit field holds.
char RegisterDigit(int Reg) { return static_cast<char>('0' + (Reg & 7)); }

// An operand that names one register: Before, the register's number, After.
template <std::size_t B, std::size_t A>
void PutRegister(char *str, const char (&Before)[B], int Reg, const char (&After)[A]) {
  (Operand(str) << Before).Char(RegisterDigit(Reg)) << After;
}

// A stored reference that an operand holds in one word must be marked as a
// word reference (bit 15 of PointTo) by the program's tables; a longword
// reference there means the tables and the code disagree, and nothing sound
// can be listed.
void CheckWordReference(const sListItem *Item) {
  if (!(Item->PointTo & 0x8000)) {
    Err << "Erreur : RAM call should be WORD.\n";
    ExitRun(1);
  }
}

// "%s" of a label's name.
TextWriter &PutName(TextWriter &w, const sLabelName &Name) {
  return Name.Text ? w.Text(Name.Text, Name.Length) : w.Text(nullptr);
}

// The stored reference recorded at Offset, if any.
sListItem *ImportedAt(word Offset) { return ListImported.Search(Offset); }

// The brief extension word of the indexed modes: bit 15 address (1) or data
// (0) index register, bits 12-14 its number, bit 11 long (1) or word (0)
// index, bits 0-7 a signed displacement. BaseReg -1 is the program counter.
void PutIndex(char *str, word Ext, int BaseReg) {
  const char Kind = (Ext & 0x8000) ? 'a' : 'd';
  const int Index = (Ext >> 12) & 7;
  const char Width = (Ext & 0x0800) ? 'l' : 'w';
  const int Displacement = static_cast<std::int8_t>(Ext & 0xFF);
  if (BaseReg < 0)
    (Operand(str).Dec(Displacement) << "(pc,")
        .Char(Kind)
        .Char(RegisterDigit(Index))
        .Char('.')
        .Char(Width)
        << ")";
  else
    (Operand(str).Dec(Displacement) << "(a")
        .Char(RegisterDigit(BaseReg))
        .Char(',')
        .Char(Kind)
        .Char(RegisterDigit(Index))
        .Char('.')
        .Char(Width)
        << ")";
}

// Mode 7 register 4: immediate data whose width is the row's size.
byte *DecodeImmediate(byte *Code, char *str) {
  const word Where = OffsetOf(Code);
  word High = 0;
  word Low = 0;
  switch (Size) {
  case 1: // byte: the low byte of one word
  case 7: // btst dn,#imm tests a bit of an immediate byte
    if (!TakeWord(Code, Low)) {
      str[0] = '\0';
      return Code;
    }
    (Operand(str) << "#$").Hex(Low & 0xFF);
    return Code;
  case 2:
    if (!TakeWord(Code, Low)) {
      str[0] = '\0';
      return Code;
    }
    if (sListItem *Item = ImportedAt(Where)) {
      CheckWordReference(Item);
      (Operand(str) << "#").Text(Item->Label);
      ItemToDelete = Item;
    } else {
      (Operand(str) << "#$").Hex(Low);
    }
    return Code;
  case 4: {
    const bool HighInside = TakeWord(Code, High);
    if (!TakeWord(Code, Low) || !HighInside) {
      str[0] = '\0';
      return Code;
    }
    if (sListItem *Item = ImportedAt(Where)) {
      (Operand(str) << "#").Text(Item->Label);
      ItemToDelete = Item;
    } else {
      (Operand(str) << "#$").Hex((longword(High) << 16) | Low);
    }
    return Code;
  }
  default: // no width: no text, no word
    return Code;
  }
}

} // namespace

byte *DecodeEA(byte *Code, int Mode, int Reg, char *str) {
  EAType = 0;
  word Ext = 0;
  switch (Mode) {
  case 0:
    EAType = KindDn;
    PutRegister(str, "d", Reg, "");
    return Code;
  case 1:
    EAType = KindAn;
    PutRegister(str, "a", Reg, "");
    return Code;
  case 2:
    EAType = KindInd;
    PutRegister(str, "(a", Reg, ")");
    return Code;
  case 3:
    EAType = KindPostInc;
    PutRegister(str, "(a", Reg, ")+");
    return Code;
  case 4:
    EAType = KindPreDec;
    PutRegister(str, "-(a", Reg, ")");
    return Code;
  case 5:
    EAType = KindDisp;
    if (!TakeWord(Code, Ext))
      str[0] = '\0';
    else
      (Operand(str).Dec(static_cast<std::int16_t>(Ext)) << "(a").Char(RegisterDigit(Reg)) << ")";
    return Code;
  case 6:
    EAType = KindIndex;
    if (!TakeWord(Code, Ext))
      str[0] = '\0';
    else
      PutIndex(str, Ext, Reg);
    return Code;
  default:
    break;
  }

  // Mode 7: the register field chooses among the modes without a register.
  const word Where = OffsetOf(Code);
  switch (Reg) {
  case 0: // absolute short
    EAType = KindAbsW;
    if (!TakeWord(Code, Ext)) {
      str[0] = '\0';
    } else if (sListItem *Item = ImportedAt(Where)) {
      CheckWordReference(Item);
      Operand(str).Text(Item->Label);
      ItemToDelete = Item;
    } else {
      (Operand(str) << "$").Hex(Ext);
    }
    return Code;
  case 1: { // absolute long
    EAType = KindAbsL;
    word High = 0;
    const bool HighInside = TakeWord(Code, High);
    if (!TakeWord(Code, Ext) || !HighInside) {
      str[0] = '\0';
    } else if (sListItem *Item = ImportedAt(Where)) {
      Operand(str).Text(Item->Label);
      if (Item->Type == TypeReloc)
        Referenced = Item->PointTo;
      ItemToDelete = Item;
    } else {
      (Operand(str) << "$").Hex((longword(High) << 16) | Ext);
    }
    return Code;
  }
  case 2: // 16-bit displacement from the address of the extension word
    EAType = KindPCDisp;
    if (!TakeWord(Code, Ext)) {
      str[0] = '\0';
    } else {
      const word Target = static_cast<word>(Where + static_cast<std::int16_t>(Ext));
      TextWriter w = Operand(str);
      PutName(w, LabelName(Target)) << "(pc)";
      Referenced = Target;
    }
    return Code;
  case 3:
    EAType = KindPCIndex;
    if (!TakeWord(Code, Ext))
      str[0] = '\0';
    else
      PutIndex(str, Ext, -1);
    return Code;
  case 4:
    EAType = KindImm;
    return DecodeImmediate(Code, str);
  default: // registers 5 to 7 name no mode: no text, refused everywhere
    return Code;
  }
}

byte *ReadEAd(byte *Code, word pOpcode, char *str) {
  return DecodeEA(Code, EaMode(pOpcode), EaReg(pOpcode), str);
}

byte *ReadEAg(byte *Code, word pOpcode, char *str) {
  return DecodeEA(Code, MoveEaMode(pOpcode), MoveEaReg(pOpcode), str);
}

namespace {

// A movem register list. The mask names d0 in bit 0 and a7 in bit 15,
// except with a predecrement address, where the 68000 stores it the other
// way round (d0 in bit 15); it is read into that second order first.
// This and DecodeValue are not inlined into Decode: most operands are
// effective addresses and registers, and would pay for the registers that
// these two need on every call.
[[gnu::noinline]] byte *DecodeRegisterList(char *str, byte *Code, word Opcode) {
  word Mask = 0;
  str[0] = '\0';
  if (!TakeWord(Code, Mask))
    return Code;
  if (EaMode(Opcode) != 4) {
    word Reversed = 0;
    for (int i = 0; i < 16; ++i)
      if (Mask & (1u << i))
        Reversed = static_cast<word>(Reversed | (0x8000u >> i));
    Mask = Reversed;
  }
  // "d0/d3/a6": the registers, a slash between two.
  TextWriter List = Operand(str);
  for (int i = 0; i < 16; ++i) {
    if (Mask & (0x8000u >> i)) {
      if (List.Length())
        List.Char('/');
      List.Char(i < 8 ? 'd' : 'a').Char(static_cast<char>('0' + i % 8));
    }
  }
  return Code;
}

// The value kinds: immediate data, quick value, trap vector, byte in the
// opcode; with Relative, a branch displacement whose target is printed as
// its label.
[[gnu::noinline]] byte *DecodeValue(char *str, byte *Code, word Opcode, std::int32_t Kind,
                                    bool Relative) {
  longword Value = 0;
  std::int32_t SValue = 0;
  const word PointTo = OffsetOf(Code);

  switch (Kind) {
  case KindImm: {
    word First = 0;
    const bool FirstInside = TakeWord(Code, First);
    if (Size == 4) {
      word Second = 0;
      if (!TakeWord(Code, Second) || !FirstInside) {
        str[0] = '\0';
        return Code;
      }
      if (sListItem *Item = ImportedAt(PointTo)) {
        (Operand(str) << "#").Text(Item->Label);
        ItemToDelete = Item;
        return Code;
      }
      Value = (longword(First) << 16) | Second;
    } else {
      if (!FirstInside) {
        str[0] = '\0';
        return Code;
      }
      if (sListItem *Item = ImportedAt(PointTo)) {
        CheckWordReference(Item);
        (Operand(str) << "#").Text(Item->Label);
        ItemToDelete = Item;
        return Code;
      }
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
    Value = QuickField(Opcode);
    if (Value == 0)
      Value = 8;
    break;
  case KindVector:
    Value = VectorField(Opcode);
    break;
  default: // KindByte
    Value = ByteField(Opcode);
    SValue = static_cast<std::int8_t>(Value);
    break;
  }

  if (SValue == 0)
    SValue = static_cast<std::int32_t>(Value);
  if (!Relative) {
    (Operand(str) << "#$").Hex(static_cast<longword>(SValue));
    return Code;
  }
  // Both displacement forms count from the word after the opcode.
  const word Target = static_cast<word>(PointTo + static_cast<longword>(SValue));
  TextWriter w = Operand(str);
  PutName(w, LabelName(Target));
  Referenced = Target;
  return Code;
}

// sbcd, subx, abcd, addx -(ay),-(ax) and cmpm (ay)+,(ax)+: the memory form
// of these instructions has 001 in bits 3-5 (the R/M bit set), the source
// register in bits 0-2 and the destination in bits 9-11. Their source kind
// set is the field bit with the predecrement or postincrement bit alone.
bool IsRegisterPairSource(std::int32_t Allowed) {
  return Allowed == (KindEA | KindPreDec) || Allowed == (KindEA | KindPostInc);
}

} // namespace

byte *Decode(char *str, byte *Code, word Opcode, std::int32_t Allowed, int *Found) {
  const bool Relative = (Allowed & KindRelative) != 0;
  Allowed &= ~KindRelative;

  if (IsRegisterPairSource(Allowed)) {
    if (EaMode(Opcode) != 1)
      *Found = 0;
    else if (Allowed & KindPreDec)
      PutRegister(str, "-(a", LowReg(Opcode), ")");
    else
      PutRegister(str, "(a", LowReg(Opcode), ")+");
    return Code;
  }
  if (Allowed & (KindEA | KindMoveEA)) {
    Code = (Allowed & KindEA) ? ReadEAd(Code, Opcode, str) : ReadEAg(Code, Opcode, str);
    // A byte-sized operation never takes an address register on the 68000.
    if (!(EAType & Allowed) || (Size == 1 && EAType == KindAn))
      *Found = 0;
    return Code;
  }

  switch (Allowed) {
  case KindAn:
    PutRegister(str, "a", HighReg(Opcode), "");
    break;
  case KindDn:
    PutRegister(str, "d", HighReg(Opcode), "");
    break;
  case KindAnLow:
    PutRegister(str, "a", LowReg(Opcode), "");
    break;
  case KindDnLow:
    PutRegister(str, "d", LowReg(Opcode), "");
    break;
  case KindSR: // the byte-sized forms reach only the condition-code byte
    Operand(str).Text(Size == 1 ? "ccr" : "sr");
    break;
  case KindUSP:
    Operand(str) << "usp";
    break;
  case KindDisp: // movep: d16(ay), the register in bits 0-2
    return DecodeEA(Code, 5, LowReg(Opcode), str);
  case KindPreDec: // destination of the register-pair forms
    PutRegister(str, "-(a", HighReg(Opcode), ")");
    break;
  case KindPostInc:
    PutRegister(str, "(a", HighReg(Opcode), ")+");
    break;
  case KindRegList:
    return DecodeRegisterList(str, Code, Opcode);
  case KindImm:
  case KindQuick:
  case KindVector:
  case KindByte:
    return DecodeValue(str, Code, Opcode, Allowed, Relative);
  default: // no operand
    break;
  }
  return Code;
}

namespace {

// Room for the mnemonic, a tab, two operands and their comma; the long
// branch form, which holds the label twice besides this line, gets twice it.
constexpr std::size_t MnemonicMax = 32;
constexpr std::size_t LineMax = 2 * OperandTextMax + MnemonicMax + 2;

// The line being built, and its long branch form; too large for the stack.
char Asm[LineMax];
char LongForm[2 * LineMax + 32];

// The mnemonic of row r for this opcode, written at Out: the size suffix of
// a sized row, the condition of a "CC" row and the direction of an "F" row
// choose its form. A sized row whose size field holds 11 does not fit
// (Found = 0), and its text is never used. Returns the length of the mnemonic.
std::size_t BuildMnemonic(char *Out, int r, word Opcode, int &Found, int &IsCCBranch) {
  const sInstructionList &Row = InstructionsTable[r];
  const char Kind = Row.Mnemonic[0];
  int Form = 0;
  if (Row.SizeOperandes & 8) {
    static const std::int16_t Width[3] = {1, 2, 4};
    const int Field = SizeField(Opcode);
    if (Field == 3) {
      Found = 0;
      return 0;
    }
    Form = Field;
    Size = Width[Field];
  }
  if (Kind == 'C')
    Form = ConditionField(Opcode);
  else if (Kind == 'F' && LeftBit(Opcode))
    Form += 3;
  const sMnemonicText &Mnemonic = MnemonicTexts[r][Form];
  if (Kind == 'C' && Mnemonic.Text[0] != 's') // Scc sets a byte; the others branch
    IsCCBranch = 1;
  return TextWriter(Out, Out + MnemonicMax).Text(Mnemonic.Text, Mnemonic.Length).Length();
}

// The kind of the effective address of mode Mode and register Reg (the value
// DecodeEA gives EAType), without reading anything.
std::int32_t KindOfMode(int Mode, int Reg) {
  if (Mode < 7)
    return std::int32_t(1) << Mode;
  return Reg <= 4 ? KindAbsW << Reg : 0;
}

// Whether the effective addresses that the opcode gives a row are among its
// kinds, by the opcode's mode fields alone.
bool ModesFit(const sInstructionList &Row, word Opcode) {
  for (const std::int32_t Allowed : {Row.AllowedForSource, Row.AllowedForDest}) {
    std::int32_t Kind = 0;
    if (Allowed & KindEA)
      Kind = KindOfMode(EaMode(Opcode), EaReg(Opcode));
    else if (Allowed & KindMoveEA)
      Kind = KindOfMode(MoveEaMode(Opcode), MoveEaReg(Opcode));
    else
      continue;
    if (!(Kind & Allowed))
      return false;
  }
  return true;
}

// True when Text begins with Prefix. Text lies in one of the line buffers,
// which are longer than any prefix, and a shorter text differs at its NUL.
template <std::size_t N> bool StartsWith(const char *Text, const char (&Prefix)[N]) {
  return std::memcmp(Text, Prefix, N - 1) == 0;
}

void AddEntryPoint(word Target) {
  const sLabelName Name = LabelName(Target);
  ListEntryPoints.Add(TypeEntryPoint, Target, Name.Text, Name.Length, 0);
}

} // namespace

byte *Disasm(byte *pCode) {
  if (!Buffer || !pCode)
    return nullptr;
  const std::ptrdiff_t Start = pCode - Buffer->File;
  if (Start < 0 || Start >= Buffer->Size)
    return nullptr;
  const word OffsetInstruction = static_cast<word>(Start);
  if ((Buffer->Flags[OffsetInstruction] & FlagCode) || ListStopPoints.Search(OffsetInstruction))
    return nullptr;
  word Opcode = 0;
  if (!WordAt(Buffer, OffsetInstruction, Opcode))
    return nullptr; // the opcode's second byte lies past the image

  byte *Code = pCode + 2;
  int IsCCBranch = 0;
  int IsBra = 0;
  int IsBsr = 0;
  Referenced = 0;
  // The item of an earlier instruction was removed with it (or left alone
  // when that one was cut off); an opcode that no row matches takes none.
  ItemToDelete = nullptr;

  // The table walk: the first row whose pattern matches and whose operands
  // fit wins. A refused row leaves its labels, Referenced and ItemToDelete
  // behind; its text is built anew by the next row.
  Asm[0] = '\0';
  std::size_t LineLength = 0;
  int Found = 0;
  sListItem *SourceItem = nullptr; // the source's item, when the destination has one too
  const sRowGroup &Candidates = RowGroups[RowGroupOf(Opcode)];
  for (int k = 0; k < Candidates.Count && !Found; ++k) {
    const int r = Candidates.Rows[k];
    const sInstructionList &Row = InstructionsTable[r];
    byte *AncienCode = Code;
    if ((Opcode & Row.Mask) != Row.CleanOpcode)
      continue;
    // The rows added for the rest of the 68000's instructions are checked
    // before their operands are read: refused, they leave nothing behind, and
    // the words they refuse are listed as they always were.
    if (r >= FirstAddedRow && !ModesFit(Row, Opcode))
      continue;
    Found = 1;
    ItemToDelete = nullptr;
    SourceItem = nullptr;
    Overrun = false;
    Size = static_cast<std::int16_t>(Row.SizeOperandes);
    std::size_t Length = BuildMnemonic(Asm, r, Opcode, Found, IsCCBranch);
    Asm[Length++] = '\t';
    Asm[Length] = '\0';

    if (Found && Row.NbOperandes >= 1) {
      if (Row.NbOperandes == 2 && Row.AllowedForDest == KindRegList) {
        // movem from memory: the mask word comes first, the source's
        // extension words after it.
        byte *End = Decode(Asm + Length, Skip(Code, 2), Opcode, Row.AllowedForSource, &Found);
        SourceItem = ItemToDelete;
        if (Found) {
          Length += std::strlen(Asm + Length);
          Asm[Length++] = ',';
          Asm[Length] = '\0';
          Decode(Asm + Length, Code, Opcode, Row.AllowedForDest, &Found);
        }
        Code = End;
      } else {
        Code = Decode(Asm + Length, Code, Opcode, Row.AllowedForSource, &Found);
        SourceItem = ItemToDelete;
        if (Found && Row.NbOperandes == 2) {
          Length += std::strlen(Asm + Length);
          Asm[Length++] = ',';
          Asm[Length] = '\0';
          Code = Decode(Asm + Length, Code, Opcode, Row.AllowedForDest, &Found);
        }
      }
    }
    if (!Found)
      Code = AncienCode;
    else
      LineLength = Length + std::strlen(Asm + Length);
  }

  // An instruction cut off by the end of the image is not listed: the flow
  // ends and its bytes are left to the data lines, stored references included.
  if (Found && Overrun)
    return nullptr;

  // The items whose names the operands printed are shown here, not as data.
  if (ItemToDelete)
    ListImported.Rm(ItemToDelete);
  if (Found && SourceItem && SourceItem != ItemToDelete)
    ListImported.Rm(SourceItem);

  if (!Found) {
    TextWriter Illegal(Asm);
    (Illegal << "dc.w\t$").Hex(Opcode, 4) << "\t; Illegal";
    LineLength = Illegal.Length();
    Code = pCode + 2;
  }

  // bra.w and bsr.w are written as data words, so that an assembler does not
  // shorten them to the 8-bit form and every offset stays where it is.
  const char *Line = Asm;
  const bool LongBra = StartsWith(Asm, "bra.w");
  const bool LongBsr = !LongBra && StartsWith(Asm, "bsr.w");
  if (LongBra || LongBsr) {
    // "dc.w\t$6000\n\tdc.w\t%s-*\t; %s" (or $6100) of the operand after
    // "bra.w" and the tab (the target's label) at Asm + 6, and the line.
    TextWriter Long(LongForm);
    (Long << "dc.w\t$").Text(LongBra ? "6000" : "6100", 4) << "\n\tdc.w\t";
    (Long.Text(Asm + 6, LineLength - 6) << "-*\t; ").Text(Asm, LineLength);
    LineLength = Long.Length();
    Line = LongForm;
    IsBra = LongBra;
    IsBsr = LongBsr;
  }

  ListDisas.Add(TypeDisas, OffsetInstruction, Line, LineLength, static_cast<word>(Code - pCode));
  const std::size_t OffsetNext = static_cast<std::size_t>(Code - Buffer->File);
  for (std::size_t i = OffsetInstruction; i < OffsetNext; ++i)
    Buffer->Flags[i] |= FlagCode;

  // The flow: the first letter tells the few mnemonics that change it apart.
  if (IsBra || IsBsr) {
    AddEntryPoint(Referenced);
    return IsBra ? nullptr : Code;
  }
  switch (Line[0]) {
  case 'r':
    if (StartsWith(Line, "rts"))
      return nullptr;
    break;
  case 'j':
    if (StartsWith(Line, "jmp") || StartsWith(Line, "jsr")) {
      if (Referenced)
        AddEntryPoint(Referenced);
      return Line[1] == 'm' ? nullptr : Code;
    }
    break;
  case 'b':
    if (StartsWith(Line, "bra")) {
      AddEntryPoint(Referenced);
      return nullptr;
    }
    if (StartsWith(Line, "bsr")) {
      AddEntryPoint(Referenced);
      return Code;
    }
    break;
  default:
    break;
  }
  if (IsCCBranch)
    AddEntryPoint(Referenced);
  return Code;
}
