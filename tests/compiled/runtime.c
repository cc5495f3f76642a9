/* The few C library routines that GCC calls on its own for copies and
 * clears of blocks, since a calculator program has no C library. Built with
 * -fno-tree-loop-distribute-patterns, so that these loops do not become
 * calls of themselves. */
typedef unsigned long size_t;

void *memset(void *d, int c, size_t n)
{
	unsigned char *p = d;
	while (n--)
		*p++ = (unsigned char)c;
	return d;
}

void *memcpy(void *d, const void *s, size_t n)
{
	unsigned char *p = d;
	const unsigned char *q = s;
	while (n--)
		*p++ = *q++;
	return d;
}
