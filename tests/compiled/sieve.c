/* sieve: primes by Eratosthenes' sieve in BSS arrays. The kernel allocates
 * the BSS area when it starts the program; every address of it in the code
 * is a longword that the BSS table lists. The program also imports the
 * intmath library (gcd and square root) and reads the calculator model and
 * the screen address through RAM calls. */
#include "doors.h"

#define LIMIT 2000

extern long intmath__0x0(long a, long b);               /* gcd */
extern unsigned long intmath__0x2(unsigned long n);     /* isqrt */

static u8 composite[LIMIT];    /* in the BSS: never initialised */
static unsigned short found[320];
static unsigned short gaps[16];
unsigned short nfound;

static void sieve(void)
{
	unsigned short i, j, root = intmath__0x2(LIMIT);

	for (i = 0; i < LIMIT; i++)
		composite[i] = 0;
	for (i = 2; i <= root; i++)
		if (!composite[i])
			for (j = i * i; j < LIMIT; j += i)
				composite[j] = 1;
	nfound = 0;
	for (i = 2; i < LIMIT && nfound < 320; i++)
		if (!composite[i])
			found[nfound++] = i;
}

static void count_gaps(void)
{
	unsigned short i, g;

	for (i = 0; i < 16; i++)
		gaps[i] = 0;
	for (i = 1; i < nfound; i++) {
		g = (found[i] - found[i - 1]) / 2;
		gaps[g < 15 ? g : 15]++;
	}
}

/* A bar for each gap count, straight into the screen memory (30 bytes a
 * line on the TI-89's 240-pixel-wide buffer, 30 on the TI-92 Plus too). */
static void draw(void)
{
	u8 *screen = LCD_MEM;
	unsigned short i, k;

	for (i = 0; i < 16; i++)
		for (k = 0; k < gaps[i] && k < 8 * 30; k++)
			screen[(i * 4) * 30 + k / 8] |= 0x80 >> (k & 7);
}

void _main(void)
{
	ClrScr();
	sieve();
	count_gaps();
	draw();
	if (intmath__0x0(found[10], found[20]) != 1 || CALCULATOR == 0)
		DrawStr(0, 0, "odd primes", A_NORMAL);
	ngetchx();
}

void _exit(void)
{
	nfound = 0;
}
