/* intmath: a DoorsOS library of integer routines. Other programs import its
 * functions by number (intmath__0x0 is export 0, shown as intmath@0000).
 * Each export is an alias of an ordinary function, so that the library
 * itself and its DB92 names use readable names. */
#include "doors.h"

const char _comment[] = "Integer math library";

/* Small primes, for the factor search; read through a relocated address. */
static const unsigned short primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
unsigned short im_calls; /* how often the library was used: in the BSS */

long im_gcd(long a, long b)
{
	im_calls++;
	if (a < 0)
		a = -a;
	if (b < 0)
		b = -b;
	while (b) {
		long t = a % b;
		a = b;
		b = t;
	}
	return a;
}

long im_lcm(long a, long b)
{
	long g = im_gcd(a, b);
	return g ? a / g * b : 0;
}

/* Integer square root by Newton's iteration. */
unsigned long im_isqrt(unsigned long n)
{
	unsigned long x = n, y = (n + 1) / 2;
	im_calls++;
	while (y < x) {
		x = y;
		y = (x + n / x) / 2;
	}
	return x;
}

long im_pow(long b, unsigned short e)
{
	long r = 1;
	while (e) {
		if (e & 1)
			r *= b;
		b *= b;
		e >>= 1;
	}
	return r;
}

/* The smallest prime factor of n from the table, or 0. */
unsigned short im_factor(unsigned long n)
{
	unsigned short i;
	for (i = 0; i < sizeof primes / sizeof primes[0]; i++)
		if (n % primes[i] == 0)
			return primes[i];
	return 0;
}

long intmath__0x0(long, long) __attribute__((alias("im_gcd")));
long intmath__0x1(long, long) __attribute__((alias("im_lcm")));
unsigned long intmath__0x2(unsigned long) __attribute__((alias("im_isqrt")));
long intmath__0x3(long, unsigned short) __attribute__((alias("im_pow")));
unsigned short intmath__0x4(unsigned long) __attribute__((alias("im_factor")));

/* A library is not run; the shell finds nothing to do here. */
void _main(void)
{
}
