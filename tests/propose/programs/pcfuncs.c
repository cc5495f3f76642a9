/* pcfuncs: functions whose addresses are taken PC-relative (gcc -mpcrel:
 * lea f(pc) and pea f(pc)), kept in a table on the stack and called
 * through an address register. No relocation and no call instruction
 * names them. */

typedef short (*op)(short);

static short __attribute__((noinline)) twice(short x) { return x + x; }
static short __attribute__((noinline)) negate(short x) { return -x; }
static short __attribute__((noinline)) square(short x) { return x * x; }
static short __attribute__((noinline)) halve(short x) { return x >> 1; }

static short __attribute__((noinline)) apply(op f, short x) { return f(x) + 1; }

short _main(void)
{
	/* A key code that the calculator keeps at a fixed address. */
	short k = *(volatile short *)0x5FF0;
	op ops[4];
	ops[0] = twice;
	ops[1] = negate;
	ops[2] = square;
	ops[3] = halve;
	return apply(ops[k & 3], k) + apply(k > 2 ? negate : twice, 1);
}
