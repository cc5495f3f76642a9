// The listing's formatter.
#include "m68k/format.h"

#include "m68k/table.h"

namespace {

// The texts of the register operands, made when doorstep is compiled, so
// that each is written with one copy: for each mode, the eight registers.
struct sShortText {
  char Text[7];
  std::uint8_t Length;
};
enum tRegisterText { TextDn, TextAn, TextInd, TextPostInc, TextPreDec, TextBase, TextIndex };
constexpr sShortText MakeRegisterText(int Kind, int Reg) {
  sShortText t{};
  auto Put = [&t](char c) { t.Text[t.Length++] = c; };
  const char Digit = static_cast<char>('0' + (Reg & 7));
  switch (Kind) {
  case TextDn:
    Put('d');
    Put(Digit);
    break;
  case TextAn:
    Put('a');
    Put(Digit);
    break;
  case TextInd:
  case TextPostInc:
  case TextBase: // "(aN)" after a displacement, and "(aN" before an index
    Put('(');
    Put('a');
    Put(Digit);
    if (Kind != TextBase)
      Put(')');
    if (Kind == TextPostInc)
      Put('+');
    break;
  case TextPreDec:
    Put('-');
    Put('(');
    Put('a');
    Put(Digit);
    Put(')');
    break;
  default: // ",xN.s)" of an index byte: register, address bit 3, long bit 4
    Put(',');
    Put((Reg & 8) ? 'a' : 'd');
    Put(Digit);
    Put('.');
    Put((Reg & 16) ? 'l' : 'w');
    Put(')');
    break;
  }
  return t;
}
struct sRegisterTexts {
  sShortText Of[6][8];
  sShortText Index[32];
};
constexpr sRegisterTexts MakeRegisterTexts() {
  sRegisterTexts t{};
  for (int Kind = 0; Kind < 6; ++Kind)
    for (int Reg = 0; Reg < 8; ++Reg)
      t.Of[Kind][Reg] = MakeRegisterText(Kind, Reg);
  for (int Index = 0; Index < 32; ++Index)
    t.Index[Index] = MakeRegisterText(TextIndex, Index);
  return t;
}
constexpr sRegisterTexts RegisterTexts = MakeRegisterTexts();

[[gnu::always_inline]] inline TextWriter &Put(TextWriter &w, const sShortText &t) {
  return w.Text(t.Text, t.Length);
}
[[gnu::always_inline]] inline TextWriter &PutRegister(TextWriter &w, int Kind, int Reg) {
  return Put(w, RegisterTexts.Of[Kind][Reg & 7]);
}

// "%s" of a name: a null one prints as printf's "%s" gives it.
[[gnu::always_inline]] inline TextWriter &PutName(TextWriter &w, const sOperandName &Name) {
  return Name.Text ? w.Text(Name.Text, Name.Length) : w.Text("(null)", 6);
}

long Signed(longword Value) { return static_cast<long>(static_cast<std::int32_t>(Value)); }

[[gnu::always_inline]] inline void PutOperand(TextWriter &w, const sOperand &o,
                                              const sOperandName &Name) {
  switch (o.Mode) {
  case ModeDn:
    PutRegister(w, TextDn, o.Reg);
    break;
  case ModeAn:
    PutRegister(w, TextAn, o.Reg);
    break;
  case ModeInd:
    PutRegister(w, TextInd, o.Reg);
    break;
  case ModePostInc:
    PutRegister(w, TextPostInc, o.Reg);
    break;
  case ModePreDec:
    PutRegister(w, TextPreDec, o.Reg);
    break;
  case ModeDisp:
    PutRegister(w.Dec(Signed(o.Value)), TextInd, o.Reg);
    break;
  case ModeIndex:
    PutRegister(w.Dec(Signed(o.Value)), TextBase, o.Reg);
    Put(w, RegisterTexts.Index[o.Index & 31]);
    break;
  case ModePCIndex:
    w.Dec(Signed(o.Value)) << "(pc";
    Put(w, RegisterTexts.Index[o.Index & 31]);
    break;
  case ModeAbsW:
  case ModeAbsL:
    if (Name.Reference)
      PutName(w, Name);
    else
      (w << "$").Hex(o.Value);
    break;
  case ModePCDisp:
    PutName(w, Name) << "(pc)";
    break;
  case ModeImm:
  case ModeValue:
    if (o.Mode == ModeImm && o.NbWords == 0)
      break; // an immediate of a row without a width: no text
    if (Name.Reference)
      PutName(w << "#", Name);
    else
      (w << "#$").Hex(o.Value);
    break;
  case ModeBranch:
    if (Name.Reference)
      PutName(w << "#", Name);
    else
      PutName(w, Name);
    break;
  case ModeSR:
    w << "sr";
    break;
  case ModeCCR:
    w << "ccr";
    break;
  case ModeUSP:
    w << "usp";
    break;
  case ModeRegList: {
    // "d0/d3/a6": the registers, a slash between two.
    bool First = true;
    for (int i = 0; i < 16; ++i) {
      if (o.Value & (1u << i)) {
        if (!First)
          w.Char('/');
        First = false;
        w.Char(i < 8 ? 'd' : 'a').Char(static_cast<char>('0' + i % 8));
      }
    }
    break;
  }
  case ModeNone:
    break;
  }
}

// bra.w and bsr.w: the rows that an assembler would shorten (the branch
// row in condition 0, which is bra).
bool IsLongBranch(const sInstruction &I, bool &IsBra) {
  const tLongBranch Long = RowShapes[I.Row].LongBranch;
  IsBra = Long == LongBra && I.Form == 0;
  return IsBra || Long == LongBsr;
}

} // namespace

void FormatListingOperand(const sOperand &o, const sOperandName &Name, TextWriter &w) {
  PutOperand(w, o, Name);
}

void FormatListingLine(const sInstruction &I, const sOperandName (&Names)[2], TextWriter &Line) {
  // The writer is copied here, not used behind the reference, so that its
  // position can stay in a register: the characters it stores could
  // otherwise be the writer itself.
  TextWriter w = Line;
  if (I.Row < 0) {
    (w << "dc.w\t$").Hex(I.Opcode, 4) << "\t; Illegal";
    Line = w;
    return;
  }
  const sMnemonicText &Mnemonic = MnemonicTexts[I.Row][I.Form];
  bool IsBra = false;
  if (IsLongBranch(I, IsBra)) {
    // "dc.w\t$6000\n\tdc.w\t%s-*\t; %s" (or $6100) of the target and the line.
    (w << "dc.w\t$").Text(IsBra ? "6000" : "6100", 4) << "\n\tdc.w\t";
    PutOperand(w, I.Operands[0], Names[0]);
    w << "-*\t; ";
  }
  w.Text(Mnemonic.Text, Mnemonic.Length).Char('\t');
  for (int i = 0; i < I.NbOperands; ++i) {
    if (i)
      w.Char(',');
    PutOperand(w, I.Operands[i], Names[i]);
  }
  Line = w;
}
