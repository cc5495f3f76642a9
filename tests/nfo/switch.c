/* switch: a switch that gcc compiles to a table of word distances after a
 * jmp through the PC and the case number; the case bodies are reached only
 * through that table. */
#include "doors.h"

const char _comment[] = "Switch";

short __attribute__((noinline)) pick(short k)
{
	switch (k) {
	case 0: return ngetchx() + 3;
	case 1: return 7 * ngetchx();
	case 2: ClrScr(); return 1;
	case 3: return -ngetchx();
	case 4: DrawStr(1, 2, "four", 1); return 4;
	case 5: return ngetchx() ^ 0x55;
	case 6: return 9;
	default: return 0;
	}
}

void _main(void)
{
	DrawStr(0, 0, "x", pick(ngetchx()));
}
