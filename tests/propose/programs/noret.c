/* noret: routines that never return. fail() ends in a call of halt(), and
 * another function follows it; _main ends in a call of fail() right before
 * the constants of the program, which read as instructions (the table of
 * weights a routine: moveq #1,d0 and rts). */
#include "doors.h"

const char _comment[] = "Never";

static void __attribute__((noreturn, noinline)) halt(short code)
{
	for (;;)
		LCD_MEM[0] = (u8)code;
}

static void __attribute__((noreturn, noinline)) fail(const char *why)
{
	DrawStr(0, 0, why, A_NORMAL);
	halt(1);
}

static const short weights[] = { 0x7001, 0x4E75, 0x3F00, 0x6100, 0x0010, 0x4E71 };

static short __attribute__((noinline)) weigh(short k)
{
	if (k < 0 || k > 5)
		fail("range");
	return weights[k];
}

void _main(void)
{
	short k = ngetchx();
	DrawStr(0, 0, "w", weigh(k));
	fail("done");
}
