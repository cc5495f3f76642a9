// One 68000 instruction as data: the row of the instruction table that it
// matches, its size, its operands, its length and how it changes the flow of
// control. Decoding reads the image and nothing else: it changes no list,
// names no label and looks up no stored reference. The trace step (Disasm)
// does those, and the formatters write text from what was decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/image.h"
#include "base/types.h"
#include "m68k/table.h"
#include "run/model.h"

enum tOperandMode : std::uint8_t {
  ModeNone,    // no operand, or a mode that the 68000 does not have
  ModeDn,      // dN
  ModeAn,      // aN
  ModeInd,     // (aN)
  ModePostInc, // (aN)+
  ModePreDec,  // -(aN)
  ModeDisp,    // d16(aN)
  ModeIndex,   // d8(aN,xN.s)
  ModeAbsW,    // $xxxx, an absolute short address
  ModeAbsL,    // $xxxxxxxx, an absolute long address
  ModePCDisp,  // d16(pc): names the offset it reaches
  ModePCIndex, // d8(pc,xN.s)
  ModeImm,     // #data of an effective address, read at the row's size
  ModeValue,   // #data of the row itself: an immediate word or longword, a
               // quick value, a trap vector, the byte of moveq
  ModeBranch,  // a branch displacement: names the offset it reaches
  ModeSR,      // sr
  ModeCCR,     // ccr, the byte of sr
  ModeUSP,     // usp
  ModeRegList, // a movem register list
};

// A plain structure, filled by the decoder: an operand starts as
// sOperand{}, which is no operand (Inside false until its words are read).
struct sOperand {
  // As the listing shows it: the signed displacement (ModeDisp, ModeIndex,
  // ModePCIndex), the address (ModeAbsW, ModeAbsL), the immediate data, the
  // value, the register mask (d0 in bit 0 to a7 in bit 15).
  longword Value;
  word At;     // program offset of the first extension word
  word Target; // ModePCDisp, ModeBranch: the program offset reached
  tOperandMode Mode;
  std::uint8_t Reg;     // the register; of ModeIndex, the base register
  std::uint8_t Index;   // ModeIndex, ModePCIndex: bits 0-2 the index register,
                        // bit 3 set for an address register, bit 4 for a long index
  std::uint8_t NbWords; // extension words the operand reads
  bool Inside;          // they all lie inside the image
  bool Lookup;          // a stored reference in them replaces the number
  bool WordLookup;      // ... and must then be a word-sized one
};

// An operand read by a row that was tried and refused before the one that
// fits. The listing has always named what such rows met (a label at their
// PC-relative target, the check of a word-sized stored reference, and for a
// word that no row fits, the reference that the last row tried took), so the
// trace step replays them, in order.
struct sTrialOperand {
  sOperand Operand;
  std::uint8_t Try; // which tried row read it, counted from 0
};

constexpr int MaxTrialOperands = 8;

// Filled by DecodeInstruction: the operands past NbOperands and the trials
// past NbTrials are left as they were.
struct sInstruction {
  // First the part that the trace step keeps (sKeptInstruction, laid out as
  // these fields).
  sOperand Operands[2]; // source, then destination
  std::int16_t Row;     // the row that fits; -1 for a word that no row fits
  std::int16_t Size;    // 1, 2 or 4 bytes, or the row's own size code
  std::uint8_t Form;    // the mnemonic's form (see MnemonicTexts)
  std::uint8_t NbOperands;
  std::uint8_t Length;  // in bytes; 2 for an illegal word
  tFlow Flow;

  word Offset;
  word Opcode;
  bool Overrun;         // its words run past the image: it is not listed

  std::uint8_t NbTrials;
  std::uint8_t LastTry; // the number of the last row tried
  sTrialOperand Trials[MaxTrialOperands];
};

// What the views that show an instruction's parts (the records, the GNU as
// source) need of its decoding: DecodeInstruction's answer without the rows
// tried. For them the trace step keeps it just before the line's text
// (KeepDecodings), so that it is not decoded again.
struct sKeptInstruction {
  sOperand Operands[2];
  std::int16_t Row;
  std::int16_t Size;
  std::uint8_t Form;
  std::uint8_t NbOperands;
  std::uint8_t Length;
  tFlow Flow;
};
static_assert(offsetof(sInstruction, Row) == offsetof(sKeptInstruction, Row) &&
                  offsetof(sInstruction, Size) == offsetof(sKeptInstruction, Size) &&
                  offsetof(sInstruction, Form) == offsetof(sKeptInstruction, Form) &&
                  offsetof(sInstruction, NbOperands) == offsetof(sKeptInstruction, NbOperands) &&
                  offsetof(sInstruction, Length) == offsetof(sKeptInstruction, Length) &&
                  offsetof(sInstruction, Flow) == offsetof(sKeptInstruction, Flow) &&
                  offsetof(sInstruction, Offset) >= sizeof(sKeptInstruction),
              "an instruction begins with the part that is kept of it");
// Writes what is kept of I at To (sizeof(sKeptInstruction) bytes, any
// alignment): the first bytes of I.
inline void KeepInstruction(const sInstruction &I, char *To) {
  std::memcpy(To, &I, sizeof(sKeptInstruction));
}
// The instruction at Offset of Image as DecodeInstruction gave it, from what
// was kept of it (its rows tried none, as they only matter to the trace).
inline void RestoreKept(const sKeptInstruction &K, const tBuffer *Image, word Offset,
                        sInstruction &I) {
  std::memcpy(&I, &K, sizeof K);
  I.Offset = Offset;
  I.Opcode = 0;
  WordAt(Image, Offset, I.Opcode);
  I.Overrun = false; // an instruction that overruns the image is not listed
  I.NbTrials = 0;
  I.LastTry = 0;
}

// Where the trace goes on after an instruction that fits a row, besides the
// next one: a branch's target always (0 when its displacement word holds a
// stored reference); a jmp's or jsr's when its operand names an offset of
// the program, PC-relative or a relocated address. Shown[i] tells that
// operand i shows a stored reference, RelocTarget[i] the offset that it
// points to when that reference is a relocation (-1 otherwise). Indirect: a
// jmp or jsr through a register or an index, whose target is not known.
struct sFlowTarget {
  bool Has;
  bool Indirect;
  word Target;
};
// Inline: the trace asks it of every branch, call and jump, the records of
// every line.
inline sFlowTarget FlowTarget(const sInstruction &I, const bool (&Shown)[2],
                              const std::int32_t (&RelocTarget)[2]) {
  sFlowTarget f{false, false, 0};
  if (I.Row < 0 || I.Flow == FlowNext || I.Flow == FlowReturn)
    return f;
  // The last operand that names an offset sets it. Only the row that fits
  // counts: the rows of branches, jmp and jsr are never tried after a
  // refused one.
  word Referenced = 0;
  bool Indirect = false;
  for (int i = 0; i < I.NbOperands; ++i) {
    const sOperand &o = I.Operands[i];
    if (!o.Inside)
      continue;
    if ((o.Mode == ModeBranch && !Shown[i]) || o.Mode == ModePCDisp)
      Referenced = o.Target;
    else if (o.Mode == ModeAbsL && Shown[i] && RelocTarget[i] >= 0)
      Referenced = static_cast<word>(RelocTarget[i]);
    Indirect = Indirect || o.Mode == ModeInd || o.Mode == ModeDisp || o.Mode == ModeIndex ||
               o.Mode == ModePCIndex;
  }
  const bool IsBranch = I.NbOperands && I.Operands[I.NbOperands - 1].Mode == ModeBranch;
  if (IsBranch || Referenced) {
    f.Has = true;
    f.Target = Referenced;
  } else {
    f.Indirect = Indirect;
  }
  return f;
}

// Decodes the instruction at Offset of Image. False when its opcode word does
// not lie inside the image. An opcode that no row fits gives Row -1.
bool DecodeInstruction(const tBuffer *Image, word Offset, sInstruction &Out);
