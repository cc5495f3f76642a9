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
