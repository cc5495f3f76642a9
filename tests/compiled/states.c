/* states: a table-driven state machine that reads keys and recognises
 * signed decimal numbers with an optional fraction ("-12.5"). The
 * transitions are a constant table indexed by state and character class,
 * and each state has an action: a table of function pointers, so the data
 * holds relocated addresses of code that is reached only through them. A
 * switch on the final state gives GCC's jump table in the code. */
#include "doors.h"

const char _comment[] = "State machine";

enum { START, SIGN, INT, POINT, FRAC, DONE, FAIL, NSTATES };
enum { DIGIT, MINUS, DOT, END, OTHER, NCLASSES };

struct machine {
	short state;
	long value;
	short scale;
	short negative;
};

static void on_start(struct machine *m, short c) { m->value = 0; m->scale = 0; (void)c; }
static void on_sign(struct machine *m, short c) { m->negative = 1; (void)c; }
static void on_int(struct machine *m, short c) { m->value = m->value * 10 + (c - '0'); }
static void on_point(struct machine *m, short c) { (void)m; (void)c; }
static void on_frac(struct machine *m, short c)
{
	m->value = m->value * 10 + (c - '0');
	m->scale++;
}
static void on_done(struct machine *m, short c)
{
	if (m->negative)
		m->value = -m->value;
	(void)c;
}
static void on_fail(struct machine *m, short c) { m->value = 0; (void)c; }

typedef void (*action)(struct machine *, short);
static action const actions[NSTATES] = {
	on_start, on_sign, on_int, on_point, on_frac, on_done, on_fail,
};

static const u8 next[NSTATES][NCLASSES] = {
	/*          DIGIT MINUS DOT    END   OTHER */
	[START] = {INT, SIGN, POINT, FAIL, FAIL},
	[SIGN] = {INT, FAIL, POINT, FAIL, FAIL},
	[INT] = {INT, FAIL, POINT, DONE, FAIL},
	[POINT] = {FRAC, FAIL, FAIL, FAIL, FAIL},
	[FRAC] = {FRAC, FAIL, FAIL, DONE, FAIL},
	[DONE] = {DONE, DONE, DONE, DONE, DONE},
	[FAIL] = {FAIL, FAIL, FAIL, FAIL, FAIL},
};

static short classify(short c)
{
	if (c >= '0' && c <= '9')
		return DIGIT;
	if (c == '-')
		return MINUS;
	if (c == '.')
		return DOT;
	if (c == 13)
		return END;
	return OTHER;
}

static void step(struct machine *m, short c)
{
	m->state = next[m->state][classify(c)];
	actions[m->state](m, c);
}

static const char *verdict(short state)
{
	switch (state) {
	case START: return "nothing typed";
	case SIGN: return "a sign alone";
	case INT: return "unfinished";
	case POINT: return "a point alone";
	case FRAC: return "unfinished fraction";
	case DONE: return "a number";
	default: return "not a number";
	}
}

void _main(void)
{
	struct machine m = {START, 0, 0, 0};
	short c;

	ClrScr();
	actions[START](&m, 0);
	do {
		c = ngetchx();
		step(&m, c);
	} while (m.state != DONE && m.state != FAIL);
	DrawStr(0, 0, verdict(m.state), A_NORMAL);
	ngetchx();
}
