/* longdiv: 32-bit arithmetic on a 16-bit multiplier. The 68000 multiplies
 * 16 by 16 bits and divides 32 by 16, so GCC calls helper routines for
 * long multiplication, division and remainder: __mulsi3 and __udivsi3 from
 * libgcc, __divsi3, __modsi3 and __umodsi3 from divide.S. The program
 * computes a CRC-like checksum, fixed-point averages and a base conversion
 * of a number typed on the keyboard. */
#include "doors.h"

const char _comment[] = "Long division";

static const long samples[] = {
	123456789L, -98765432L, 65536L, -1L, 2147483647L, 100000L, -7L, 40000L,
};

static long checksum(const long *v, short n)
{
	u32 h = 5381;
	while (n--)
		h = h * 33 + (u32)*v++;
	return (long)(h % 1000003UL);
}

/* The mean in 16.16 fixed point, rounded toward zero. */
static long mean_fixed(const long *v, short n)
{
	long sum = 0;
	short i;
	for (i = 0; i < n; i++)
		sum += v[i] / 256;
	return sum / n * 256;
}

static long spread(const long *v, short n)
{
	long lo = v[0], hi = v[0];
	short i;
	for (i = 1; i < n; i++) {
		if (v[i] < lo)
			lo = v[i];
		if (v[i] > hi)
			hi = v[i];
	}
	return (hi - lo) % 9973;
}

static char *in_base(char *d, u32 v, unsigned short base)
{
	char tmp[34];
	short n = 0;
	do {
		u32 q = v / base;
		short digit = v - q * base;
		tmp[n++] = digit < 10 ? '0' + digit : 'A' + digit - 10;
		v = q;
	} while (v);
	while (n)
		*d++ = tmp[--n];
	*d = 0;
	return d;
}

void _main(void)
{
	char text[40];
	long key = 1;
	short i;

	ClrScr();
	for (i = 0; i < 6; i++)
		key = key * 10 + (ngetchx() - '0');
	in_base(text, checksum(samples, 8) ^ key, 36);
	DrawStr(0, 0, text, A_NORMAL);
	in_base(text, (u32)mean_fixed(samples, 8), 16);
	DrawStr(0, 8, text, A_NORMAL);
	in_base(text, (u32)(spread(samples, 8) * key), 7);
	DrawStr(0, 16, text, A_NORMAL);
	ngetchx();
}
