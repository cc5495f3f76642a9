// The GNU as formatter.
#include "m68k/gas.h"

#include <cstdint>
#include <cstring>

#include "m68k/table.h"

namespace {

word WordAt(const tBuffer *Image, std::size_t At) {
  return InImage(Image, At, 2) ? ToWord(Image->File + At) : word(0);
}

// "%d" up to 9, "0x%X" past it, as the GNU source writes its numbers.
TextWriter &Number(TextWriter &w, unsigned long v) {
  if (v <= 9)
    return w.Dec(static_cast<long>(v));
  return (w << "0x").Hex(v);
}
TextWriter &SignedNumber(TextWriter &w, long v) {
  if (v < 0)
    return Number(w << "-", static_cast<unsigned long>(-v));
  return Number(w, static_cast<unsigned long>(v));
}

// The mnemonic as GNU as takes it: lower case, without the size of an
// instruction that has only one (exg.l, abcd.b, sbcd.b, nbcd.b, swap,
// moveq.l).
struct sGasMnemonic {
  char Text[12];
  std::size_t Length;
  char Size; // 'b', 'w', 'l' of its suffix, 0 for none
};
sGasMnemonic GasMnemonic(const sMnemonicText &m) {
  sGasMnemonic g{};
  for (std::size_t i = 0; i < m.Length && i < sizeof g.Text - 1; ++i) {
    const char c = m.Text[i];
    g.Text[g.Length++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (g.Length > 2 && g.Text[g.Length - 2] == '.')
    g.Size = g.Text[g.Length - 1];
  static const char *const OneSize[] = {"exg.l",  "abcd.b", "sbcd.b", "nbcd.b",
                                        "swap.l", "swap.w", "moveq.l"};
  for (const char *s : OneSize)
    if (g.Length == std::strlen(s) && std::memcmp(g.Text, s, g.Length) == 0) {
      g.Length -= 2;
      break;
    }
  return g;
}

bool Is(const sGasMnemonic &g, const char *Base) {
  const std::size_t n = std::strlen(Base);
  return g.Length >= n && std::memcmp(g.Text, Base, n) == 0 &&
         (g.Length == n || g.Text[n] == '.');
}

void PutRegisterName(TextWriter &w, char Kind, int Reg) {
  w.Char('%').Char(Kind).Char(static_cast<char>('0' + (Reg & 7)));
}

// The index register of an index word: ",%xN.s)".
void PutIndex(TextWriter &w, const sOperand &o) {
  w.Char(',');
  PutRegisterName(w, (o.Index & 8) ? 'a' : 'd', o.Index);
  w.Char('.').Char((o.Index & 16) ? 'l' : 'w').Char(')');
}

// An immediate of the instruction's extension words, at the instruction's
// size, or why GNU as cannot give those words back.
const char *PutImmediate(TextWriter &w, const sOperand &o, const tBuffer *Image, char Size,
                         bool Link) {
  const word First = WordAt(Image, o.At);
  if (o.NbWords == 2) {
    Number(w, (static_cast<unsigned long>(First) << 16) | WordAt(Image, o.At + 2u));
    return nullptr;
  }
  if (Link) { // the displacement of link, signed and in decimal
    w.Dec(static_cast<std::int16_t>(First));
    return nullptr;
  }
  if (Size != 'b') {
    Number(w, First);
    return nullptr;
  }
  // A byte in a word: GNU as writes the high byte as the sign of the byte.
  const unsigned High = First >> 8, Low = First & 0xFF;
  if (High == 0)
    Number(w, Low);
  else if (High == 0xFF && Low)
    w.Dec(static_cast<long>(Low) - 256);
  else
    return "the high byte of a byte immediate is neither 0 nor its sign";
  return nullptr;
}

} // namespace

const char *FormatGasLine(const sInstruction &I, const tBuffer *Image,
                          const sOperandName (&Names)[2], TextWriter &w) {
  if (I.Row < 0)
    return "not an instruction of the 68000";
  const sGasMnemonic m = GasMnemonic(MnemonicTexts[I.Row][I.Form]);
  const int n = I.NbOperands;
  const sOperand *Last = n ? &I.Operands[n - 1] : nullptr;

  // Forms that GNU as spells with other words.
  if (n && I.Operands[0].Mode == ModeImm &&
      (Is(m, "or") || Is(m, "sub") || Is(m, "cmp") || Is(m, "and") || Is(m, "add")))
    return "GNU as writes ori, subi, cmpi, andi or addi for #imm,dN";
  if (Last && Last->Mode == ModeBranch && m.Size == 's' && (I.Opcode & 0xFF) == 0xFF)
    return "GNU as reads the displacement $FF as a long branch";

  // The size of an immediate: the mnemonic's, else the destination's (ccr
  // a byte, sr a word), a byte for the bit instructions, a word for link
  // and stop.
  char Size = m.Size;
  if (!Size) {
    if (Last && Last->Mode == ModeCCR)
      Size = 'b';
    else if (Last && Last->Mode == ModeSR)
      Size = 'w';
    else if (Is(m, "btst") || Is(m, "bchg") || Is(m, "bclr") || Is(m, "bset"))
      Size = 'b';
    else if (Is(m, "link") || Is(m, "stop"))
      Size = 'w';
  }

  // move.b to ccr: the 68000 reads a word there, which GNU as spells move.w.
  if (Is(m, "move") && m.Size == 'b' && Last && Last->Mode == ModeCCR)
    w.Text(m.Text, m.Length - 1).Char('w');
  else
    w.Text(m.Text, m.Length);

  // A row whose immediate has no width writes no operand for it: nothing
  // when it is the only one, "#0" otherwise.
  if (n == 1 && I.Operands[0].Mode == ModeImm && I.Operands[0].NbWords == 0)
    return nullptr;

  for (int i = 0; i < n; ++i) {
    const sOperand &o = I.Operands[i];
    const sOperandName &Name = Names[i];
    w.Char(i ? ',' : '\t');
    switch (o.Mode) {
    case ModeDn:
      PutRegisterName(w, 'd', o.Reg);
      break;
    case ModeAn:
      PutRegisterName(w, 'a', o.Reg);
      break;
    case ModeInd:
      PutRegisterName(w.Char('('), 'a', o.Reg);
      w.Char(')');
      break;
    case ModePostInc:
      PutRegisterName(w.Char('('), 'a', o.Reg);
      w << ")+";
      break;
    case ModePreDec:
      PutRegisterName(w << "-(", 'a', o.Reg);
      w.Char(')');
      break;
    case ModeDisp: {
      const long d = static_cast<std::int32_t>(o.Value);
      if (d == 0) {
        PutRegisterName(w, 'a', o.Reg);
        w << "@(0:w)";
      } else {
        PutRegisterName(w.Dec(d).Char('('), 'a', o.Reg);
        w.Char(')');
      }
      break;
    }
    case ModeIndex:
    case ModePCIndex:
      // Bits 8 to 10 of a brief index word are not read by a 68000, and GNU
      // as has no spelling that sets them.
      if (WordAt(Image, o.At) & 0x0700)
        return "bits 8-10 of the index word are set";
      w.Dec(static_cast<std::int32_t>(o.Value)).Char('(');
      if (o.Mode == ModeIndex)
        PutRegisterName(w, 'a', o.Reg);
      else
        w << "%pc";
      PutIndex(w, o);
      break;
    case ModeAbsW:
    case ModeAbsL:
      w.Char('(');
      if (Name.Reference)
        w.Text(Name.Text, Name.Length);
      else if (o.Mode == ModeAbsW)
        SignedNumber(w, static_cast<std::int16_t>(o.Value & 0xFFFF));
      else
        Number(w, o.Value);
      w << (o.Mode == ModeAbsW ? ").w" : ").l");
      break;
    case ModePCDisp:
      if (!Name.Text)
        return "no label at the target";
      w.Text(Name.Text, Name.Length) << "(%pc)";
      break;
    case ModeImm:
    case ModeValue:
      w.Char('#');
      if (Name.Reference) {
        w.Text(Name.Text, Name.Length);
      } else if (o.Mode == ModeImm && o.NbWords == 0) {
        w.Char('0');
      } else if (o.NbWords == 0) {
        // A quick value in the opcode: moveq's byte is signed.
        if (Is(m, "moveq"))
          w.Dec(static_cast<std::int8_t>(o.Value & 0xFF));
        else
          w.Dec(static_cast<long>(o.Value));
      } else if (const char *Why = PutImmediate(w, o, Image, Size, Is(m, "link"))) {
        return Why;
      }
      break;
    case ModeBranch:
      if (Name.Reference)
        return "a stored reference in a branch displacement";
      if (!Name.Text)
        return "no label at the target";
      w.Text(Name.Text, Name.Length);
      break;
    case ModeSR:
      w << "%sr";
      break;
    case ModeCCR:
      w << "%ccr";
      break;
    case ModeUSP:
      w << "%usp";
      break;
    case ModeRegList: {
      if (!(o.Value & 0xFFFF)) {
        w << "#0";
        break;
      }
      bool First = true;
      for (int r = 0; r < 16; ++r)
        if (o.Value & (1u << r)) {
          if (!First)
            w.Char('/');
          First = false;
          PutRegisterName(w, r < 8 ? 'd' : 'a', r);
        }
      break;
    }
    case ModeNone:
      break;
    }
  }
  return nullptr;
}
