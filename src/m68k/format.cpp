// The listing's formatter.
#include "m68k/format.h"

#include "m68k/table.h"

namespace {

// The digit of a register number, which a 3-bit field holds.
char RegisterDigit(int Reg) { return static_cast<char>('0' + (Reg & 7)); }

// "%s" of a name: a null one prints as printf's "%s" gives it.
TextWriter &PutName(TextWriter &w, const sOperandName &Name) {
  return Name.Text ? w.Text(Name.Text, Name.Length) : w.Text(nullptr);
}

// ",xN.s)" of an index: its register and width.
void PutIndexRegister(TextWriter &w, std::uint8_t Index) {
  w.Char(',')
      .Char((Index & 8) ? 'a' : 'd')
      .Char(RegisterDigit(Index))
      .Char('.')
      .Char((Index & 16) ? 'l' : 'w')
      .Char(')');
}

long Signed(longword Value) { return static_cast<long>(static_cast<std::int32_t>(Value)); }

void PutOperand(TextWriter &w, const sOperand &o, const sOperandName &Name) {
  switch (o.Mode) {
  case ModeDn:
    w.Char('d').Char(RegisterDigit(o.Reg));
    break;
  case ModeAn:
    w.Char('a').Char(RegisterDigit(o.Reg));
    break;
  case ModeInd:
    (w << "(a").Char(RegisterDigit(o.Reg)).Char(')');
    break;
  case ModePostInc:
    (w << "(a").Char(RegisterDigit(o.Reg)) << ")+";
    break;
  case ModePreDec:
    (w << "-(a").Char(RegisterDigit(o.Reg)).Char(')');
    break;
  case ModeDisp:
    (w.Dec(Signed(o.Value)) << "(a").Char(RegisterDigit(o.Reg)).Char(')');
    break;
  case ModeIndex:
    (w.Dec(Signed(o.Value)) << "(a").Char(RegisterDigit(o.Reg));
    PutIndexRegister(w, o.Index);
    break;
  case ModePCIndex:
    w.Dec(Signed(o.Value)) << "(pc";
    PutIndexRegister(w, o.Index);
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

// bra.w and bsr.w: the rows that an assembler would shorten.
bool IsLongBranch(const sInstruction &I, bool &IsBra) {
  const char *m = InstructionsTable[I.Row].Mnemonic;
  IsBra = m[0] == 'C' && m[2] == 'b' && m[3] == '.' && m[4] == 'w' && I.Form == 0;
  const bool IsBsr = m[0] == 'b' && m[1] == 's' && m[2] == 'r' && m[4] == 'w';
  return IsBra || IsBsr;
}

} // namespace

void FormatListingOperand(const sOperand &o, const sOperandName &Name, TextWriter &w) {
  PutOperand(w, o, Name);
}

void FormatListingLine(const sInstruction &I, const sOperandName (&Names)[2], TextWriter &w) {
  if (I.Row < 0) {
    (w << "dc.w\t$").Hex(I.Opcode, 4) << "\t; Illegal";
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
}
