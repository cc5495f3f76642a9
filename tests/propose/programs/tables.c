/* tables: a library exporting two functions and two tables of data; the
 * kernel links exports by number, so the tables stand among the function
 * exports and look like entry points. */
#include "doors.h"

static short lookup(short i);
static short scale(short v, short by);

const short sines[] = { 0, 0x1A, 0x31, 0x4E75, 0x61, 0x6100, 0x7F, 0x7001 };
const char *const names[] = { "zero", "one", "two" };

static short lookup(short i) { return sines[i & 7]; }
static short scale(short v, short by) { return (short)((v * by) >> 7); }

short tables__0x0(short) __attribute__((alias("lookup")));
short tables__0x1(short, short) __attribute__((alias("scale")));
extern const short tables__0x2[8] __attribute__((alias("sines")));
extern const char *const tables__0x3[3] __attribute__((alias("names")));
