#include "m68k/disasm.h"
