/* strings: a program of text routines, the kind every calculator program
 * carries because the operating system's own are reached through ROM calls
 * with more set-up than a short loop. It copies, joins, reverses and
 * measures texts, writes numbers in decimal and hexadecimal, and draws the
 * results with the DrawStr ROM call. Its messages are string literals
 * (.rodata), reached through relocated addresses. */
#include "doors.h"

const char _comment[] = "String routines";

static const char hexdigits[] = "0123456789ABCDEF";
static const char *const greetings[] = {"Hello", "from", "the", "68000"};

static unsigned short length(const char *s)
{
	const char *p = s;
	while (*p)
		p++;
	return p - s;
}

static char *copy(char *d, const char *s)
{
	char *r = d;
	while ((*d++ = *s++) != 0)
		;
	return r;
}

static char *join(char *d, const char *s)
{
	copy(d + length(d), s);
	return d;
}

static void reverse(char *s)
{
	char *e = s + length(s);
	while (s < --e) {
		char c = *s;
		*s++ = *e;
		*e = c;
	}
}

/* Decimal digits of a 16-bit value: divu.w does the work, no helper. */
static char *decimal(char *d, unsigned short v)
{
	char *p = d;
	do {
		*p++ = '0' + v % 10;
		v /= 10;
	} while (v);
	*p = 0;
	reverse(d);
	return d;
}

static char *hex(char *d, u32 v, short digits)
{
	d[digits] = 0;
	while (digits--) {
		d[digits] = hexdigits[v & 15];
		v >>= 4;
	}
	return d;
}

static short compare(const char *a, const char *b)
{
	while (*a && *a == *b)
		a++, b++;
	return (u8)*a - (u8)*b;
}

void _main(void)
{
	char line[40], number[12];
	short i, y = 0;

	ClrScr();
	line[0] = 0;
	for (i = 0; i < 4; i++) {
		join(line, greetings[i]);
		if (i < 3)
			join(line, " ");
	}
	DrawStr(0, y, line, A_NORMAL);
	y += 8;
	reverse(line);
	DrawStr(0, y, line, A_REVERSE);
	y += 8;
	DrawStr(0, y, decimal(number, length(line)), A_NORMAL);
	y += 8;
	DrawStr(0, y, hex(number, (u32)LCD_MEM, 6), A_NORMAL);
	y += 8;
	if (compare(greetings[0], "Hello") == 0)
		DrawStr(0, y, "compare: equal", A_NORMAL);
	ngetchx();
}
