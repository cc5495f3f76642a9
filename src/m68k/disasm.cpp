#include "m68k/disasm.h"

byte *Disasm(byte *) { return nullptr; }
