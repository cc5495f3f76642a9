/* after: _main first, then functions that it calls and that gcc inlines;
 * they are still emitted (another file could call them), after _main and
 * before the constants. */
#include "doors.h"

const char _comment[] = "After";

short twice(short x);
short clamp(short x, short lo, short hi);
void show(short x);

void _main(void)
{
	short k = ngetchx();
	show(clamp(twice(k), 0, 90));
}

short twice(short x)
{
	return x + x;
}

short clamp(short x, short lo, short hi)
{
	return x < lo ? lo : x > hi ? hi : x;
}

void show(short x)
{
	static const char digits[] = "0123456789";
	char t[3] = { digits[x / 10], digits[x % 10], 0 };
	DrawStr(0, 0, t, A_NORMAL);
}
