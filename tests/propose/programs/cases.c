/* cases: a switch whose cases gcc reaches through a table of word
 * distances after a computed jump; nothing else leads to the case bodies.
 * Every case calls the system, so the switch stays a jump table at every
 * optimisation level instead of becoming a table of values. */
#include "doors.h"

const char _comment[] = "Cases";

short __attribute__((noinline)) act(short k)
{
	switch (k) {
	case 0: return ngetchx() + 3;
	case 1: return 7 * ngetchx();
	case 2: ClrScr(); return 1;
	case 3: return -ngetchx();
	case 4: DrawStr(1, 2, "four", 1); return 4;
	case 5: return ngetchx() ^ 0x55;
	case 6: HeapFree(0); return 9;
	case 8: return ngetchx() - 8;
	default: return 0;
	}
}

void _main(void)
{
	DrawStr(0, 0, "x", act(ngetchx()));
}
