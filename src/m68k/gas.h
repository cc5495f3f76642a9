// The GNU as spelling of a decoded instruction, in the standard (non-MRI)
// syntax of m68k-linux-gnu-as -m68000 with ".opt noquick": registers with
// "%", numbers in C notation, an absolute address with the size of its
// addressing mode ("(0x1234).w"), an immediate from the instruction's own
// extension words, a zero displacement as "%aN@(0:w)" (the one spelling
// that GNU as keeps as d16(aN)).
#pragma once

#include "base/image.h"
#include "base/text.h"
#include "m68k/decode.h"
#include "m68k/format.h"

// Writes the instruction "mnemonic\toperands" and gives null, or gives why
// GNU as cannot be made to give back the instruction's own words from any
// spelling of it (the line is then to be written as its words). Names are
// the symbols that stand for the operands, as GNU as is to read them: the
// stored reference in an operand's words (Reference), else the label at a
// branch's or a PC-relative operand's target. Image holds the extension
// words.
const char *FormatGasLine(const sInstruction &I, const tBuffer *Image,
                          const sOperandName (&Names)[2], TextWriter &w);
