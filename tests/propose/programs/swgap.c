/* swgap: a function with a switch that gcc turns into a table, and another,
 * both called from _main; at -O3 both are inlined and still emitted, back
 * to back, between the header and _main, the table inside the first. */
#include "doors.h"

const char _comment[] = "Swgap";

short pick(short k)
{
	switch (k) {
	case 0: return ngetchx();
	case 1: return ngetchx() + 3;
	case 2: return 7;
	case 3: ClrScr(); return 1;
	case 4: return -ngetchx();
	case 5: return ngetchx() ^ 0x55;
	default: return 0;
	}
}

short twice(short x)
{
	return x + x;
}

void _main(void)
{
	short k = ngetchx();
	k = pick(twice(k));
	DrawStr(0, 0, k ? "yes" : "no", A_NORMAL);
}
