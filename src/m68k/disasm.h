// The trace step of the 68000 disassembler: one instruction decoded, its
// stored references and labels named, its line recorded and its targets
// queued.
#pragma once

#include "m68k/decode.h"
#include "m68k/format.h"
#include "m68k/table.h"

// Disassembles the instruction at pCode; the next instruction when the flow
// goes on, null when it ends or nothing was decoded.
byte *Disasm(byte *pCode);

// Disassembles from pCode on, one instruction after another, while the flow
// goes on: Disasm until it gives null.
void DisasmRun(byte *pCode);

// Whether each instruction line keeps its decoding just before its text, for
// the views that show an instruction's parts (the records, the GNU as
// source), which otherwise decode it again. The listing needs only the text:
// it turns this off, and a 64 KB program then fills some 700 KB less.
extern bool KeepDecodings;
