/* tabfuncs: a table of function pointers in .data (each entry a relocated
 * longword), called through a register; the functions are reached from
 * nowhere else. */
#include "doors.h"

const char _comment[] = "Table";

static short on_up(short x) { return x - 1; }
static short on_down(short x) { return x + 1; }
static short on_clear(short x) { ClrScr(); return x & 0xF0; }
static short on_show(short x) { DrawStr(0, 0, "show", A_NORMAL); return x; }

short (*actions[])(short) = { on_up, on_down, on_clear, on_show };

void _main(void)
{
	short x = 0;
	short k;
	while ((k = ngetchx()) != 0)
		x = actions[k & 3](x);
}
