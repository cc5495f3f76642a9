// The listing's text of a decoded instruction: lower-case 68000 syntax, one
// tab between the mnemonic and the operands, "$" hexadecimal.
#pragma once

#include <cstddef>

#include "base/text.h"
#include "m68k/decode.h"

// The name an operand prints in place of its number or target: a stored
// reference's name (Reference) or the label at its target; Text null when it
// has none.
struct sOperandName {
  const char *Text = nullptr;
  std::size_t Length = 0;
  bool Reference = false;
};

// Room for the text of any operand: any symbol name (a DB92 name can be as
// long as a 16-bit length word allows) with the characters around it.
constexpr std::size_t OperandTextMax = 0x10000 + 16;
// Room for any listed line: the mnemonic, two operands, and for the long
// branch form the operand twice more.
constexpr std::size_t LineTextMax = 4 * OperandTextMax + 96;

// The most that the line of an instruction takes with these names: the
// mnemonic and the fixed texts, each operand at most 48 characters beside its
// name (a full movem register list), and for the long branch form operand 0
// twice more.
inline std::size_t LineTextBound(const sOperandName (&Names)[2]) {
  return 96 + 3 * (2 * 48 + Names[0].Length + Names[1].Length);
}

// The most that one operand's text takes with this name.
inline std::size_t OperandTextBound(const sOperandName &Name) { return 64 + Name.Length; }

// Writes the instruction's line: "mnemonic\toperands", the illegal word's
// "dc.w\t$XXXX\t; Illegal", and for bra.w and bsr.w the two data words that
// keep an assembler from shortening them, with the ordinary form as comment.
void FormatListingLine(const sInstruction &I, const sOperandName (&Names)[2], TextWriter &w);
// The same at At, which has room for LineTextBound(Names) bytes; gives where
// the line ends (it is not ended by a NUL), and sets Operands to where its
// first tab ends: after the mnemonic, or after the "dc.w" of an illegal word
// or a long branch.
char *PutListingLine(char *At, const sInstruction &I, const sOperandName (&Names)[2],
                     char *&Operands);

// Writes one operand as the listing's line writes it.
void FormatListingOperand(const sOperand &o, const sOperandName &Name, TextWriter &w);
