// The listing's formatter.
#include "m68k/format.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <vector>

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

// The operand and line texts are written with a bare cursor into a room
// that their bound (OperandTextBound, LineTextBound) keeps: pieces of a known
// size are moved whole (a register's text as its eight bytes) and only their
// own bytes kept, the rest written over by what follows.
static_assert(sizeof(sShortText) == 8, "a register's text moves as eight bytes");

[[gnu::always_inline]] inline char *Put(char *At, const sShortText &t) {
  std::memcpy(At, &t, 8);
  return At + t.Length;
}
[[gnu::always_inline]] inline char *PutRegister(char *At, int Kind, int Reg) {
  return Put(At, RegisterTexts.Of[Kind][Reg & 7]);
}
template <std::size_t N> [[gnu::always_inline]] inline char *Put(char *At, const char (&Literal)[N]) {
  std::memcpy(At, Literal, N - 1);
  return At + N - 1;
}
[[gnu::always_inline]] inline char *Put(char *At, const char *Text, std::size_t n) {
  CopyBytes(At, Text, n);
  return At + n;
}

// "%s" of a name: a null one prints as printf's "%s" gives it.
[[gnu::always_inline]] inline char *PutName(char *At, const sOperandName &Name) {
  return Name.Text ? Put(At, Name.Text, Name.Length) : Put(At, "(null)");
}

// "%ld": at most eleven characters for a 32-bit value. A displacement has at
// most five digits, written by pieces of three (one byte past them is written
// over by what follows).
[[gnu::always_inline]] inline char *PutDec(char *At, longword Value) {
  const long v = static_cast<long>(static_cast<std::int32_t>(Value));
  if (v >= 0 && v <= 9) { // a small displacement, most often
    *At = static_cast<char>('0' + v);
    return At + 1;
  }
  if (v > -1000000 && v < 1000000) {
    if (v < 0)
      *At++ = '-';
    return PutDecimal(At, static_cast<unsigned>(v < 0 ? -v : v));
  }
  return std::to_chars(At, At + 24, v).ptr;
}

// "%lX" of a 32-bit value: its significant digits, by pairs from the end.
[[gnu::always_inline]] inline char *PutHex(char *At, longword Value) {
  const int n = Value ? (std::bit_width(Value) + 3) / 4 : 1;
  char *End = At + n;
  char *Digit = End;
  int Left = n;
  for (; Left >= 2; Left -= 2, Value >>= 8) {
    Digit -= 2;
    std::memcpy(Digit, HexPairs.Of[Value & 0xFF], 2);
  }
  if (Left)
    *--Digit = "0123456789ABCDEF"[Value & 15];
  return End;
}

[[gnu::always_inline]] inline char *PutOperand(char *At, const sOperand &o,
                                               const sOperandName &Name) {
  switch (o.Mode) {
  case ModeDn:
    return PutRegister(At, TextDn, o.Reg);
  case ModeAn:
    return PutRegister(At, TextAn, o.Reg);
  case ModeInd:
    return PutRegister(At, TextInd, o.Reg);
  case ModePostInc:
    return PutRegister(At, TextPostInc, o.Reg);
  case ModePreDec:
    return PutRegister(At, TextPreDec, o.Reg);
  case ModeDisp:
    return PutRegister(PutDec(At, o.Value), TextInd, o.Reg);
  case ModeIndex:
    At = PutRegister(PutDec(At, o.Value), TextBase, o.Reg);
    return Put(At, RegisterTexts.Index[o.Index & 31]);
  case ModePCIndex:
    At = Put(PutDec(At, o.Value), "(pc");
    return Put(At, RegisterTexts.Index[o.Index & 31]);
  case ModeAbsW:
  case ModeAbsL:
    if (Name.Reference)
      return PutName(At, Name);
    return PutHex(Put(At, "$"), o.Value);
  case ModePCDisp:
    return Put(PutName(At, Name), "(pc)");
  case ModeImm:
  case ModeValue:
    if (o.Mode == ModeImm && o.NbWords == 0)
      return At; // an immediate of a row without a width: no text
    if (Name.Reference)
      return PutName(Put(At, "#"), Name);
    return PutHex(Put(At, "#$"), o.Value);
  case ModeBranch:
    if (Name.Reference)
      return PutName(Put(At, "#"), Name);
    return PutName(At, Name);
  case ModeSR:
    return Put(At, "sr");
  case ModeCCR:
    return Put(At, "ccr");
  case ModeUSP:
    return Put(At, "usp");
  case ModeRegList: {
    // "d0/d3/a6": the registers, a slash between two.
    bool First = true;
    for (int i = 0; i < 16; ++i) {
      if (o.Value & (1u << i)) {
        if (!First)
          *At++ = '/';
        First = false;
        At[0] = i < 8 ? 'd' : 'a';
        At[1] = static_cast<char>('0' + i % 8);
        At += 2;
      }
    }
    return At;
  }
  case ModeNone:
    break;
  }
  return At;
}

// bra.w and bsr.w: the rows that an assembler would shorten (the branch
// row in condition 0, which is bra).
bool IsLongBranch(const sInstruction &I, bool &IsBra) {
  const tLongBranch Long = RowShapes[I.Row].LongBranch;
  IsBra = Long == LongBra && I.Form == 0;
  return IsBra || Long == LongBsr;
}

} // namespace

char *PutListingLine(char *At, const sInstruction &I, const sOperandName (&Names)[2],
                     char *&Operands) {
  if (I.Row < 0) {
    // "dc.w\t$XXXX\t; Illegal"
    Operands = At + 5;
    At = Put(At, "dc.w\t$");
    std::memcpy(At, HexPairs.Of[I.Opcode >> 8], 2);
    std::memcpy(At + 2, HexPairs.Of[I.Opcode & 0xFF], 2);
    return Put(At + 4, "\t; Illegal");
  }
  const sMnemonicText &Mnemonic = MnemonicTexts[I.Row][I.Form];
  bool IsBra = false;
  if (IsLongBranch(I, IsBra)) {
    // "dc.w\t$6000\n\tdc.w\t%s-*\t; %s" (or $6100) of the target and the line.
    Operands = At + 5;
    At = Put(At, IsBra ? "dc.w\t$6000\n\tdc.w\t" : "dc.w\t$6100\n\tdc.w\t");
    At = PutOperand(At, I.Operands[0], Names[0]);
    At = Put(At, "-*\t; ");
  } else {
    Operands = At + Mnemonic.Length + 1;
  }
  static_assert(sizeof(Mnemonic.Text) + sizeof(Mnemonic.Length) == 12);
  std::memcpy(At, &Mnemonic, 12); // its text, then written over from its length on
  At += Mnemonic.Length;
  *At++ = '\t';
  for (int i = 0; i < I.NbOperands; ++i) {
    if (i)
      *At++ = ',';
    At = PutOperand(At, I.Operands[i], Names[i]);
  }
  return At;
}

void FormatListingOperand(const sOperand &o, const sOperandName &Name, TextWriter &w) {
  const std::size_t Bound = OperandTextBound(Name);
  if (char *At = w.Reserve(Bound)) {
    w.Advance(PutOperand(At, o, Name));
    return;
  }
  std::vector<char> Room(Bound); // a room too small: the text is cut to it
  w.Text(Room.data(), static_cast<std::size_t>(PutOperand(Room.data(), o, Name) - Room.data()));
}

void FormatListingLine(const sInstruction &I, const sOperandName (&Names)[2], TextWriter &w) {
  const std::size_t Bound = LineTextBound(Names);
  if (char *At = w.Reserve(Bound)) {
    char *Operands;
    w.Advance(PutListingLine(At, I, Names, Operands));
    return;
  }
  std::vector<char> Room(Bound);
  char *Operands;
  w.Text(Room.data(),
         static_cast<std::size_t>(PutListingLine(Room.data(), I, Names, Operands) - Room.data()));
}
