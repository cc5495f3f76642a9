/* noreturn: routines that never return, called last in a function that the
 * constants of the program follow. doorstep's trace runs on after such a
 * call; the constants behind it (texts, a table of kernel addresses stored
 * as longword RAM-call references, numbers) are not code. */
#include "doors.h"

const char _comment[] = "No return";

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

static char *const places[] = { ramcall_0x1, ramcall_0x0, ramcall_0x1 };
/* Built with TRIP, the last number reads as move.w #imm,d0 whose immediate
 * is the first longword of places: a longword RAM-call reference in a word
 * operand, on which doorstep stops without a listing. */
#ifdef TRIP
static const short steps[] = { 0x0102, 0x1234, 0x7FFF, 0x4E71, 0x303C };
#else
static const short steps[] = { 0x303C, 0x4E75, 0x1234, 0x7FFF, 0x0102 };
#endif

static short __attribute__((noinline)) pick(short k)
{
	if (k < 0 || k > 2)
		fail("bad key");
	return places[k][steps[k]];
}

void _main(void)
{
	short k = ngetchx();
	if (k == 0)
		fail("no key");
	k = pick(k);
	if (k == 1)
		fail("one");
	halt(k);
}
