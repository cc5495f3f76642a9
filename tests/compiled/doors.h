/* What the test programs know of the calculator and of DoorsOS.
 *
 * The packer (tools/doorspack) turns undefined symbols of three forms into
 * the kernel's tables; numbers are hexadecimal:
 *
 *   romcall_0xNNN   ROM call NNN of the operating system
 *   ramcall_0xNNN   RAM call NNN of the kernel (an address or a value filled
 *                   in when the program is loaded)
 *   LIB__0xNNN      function NNN of the DoorsOS library LIB
 *
 * A library exports its function N by defining LIB__0xN itself (LIB being
 * its own variable name), usually as an alias of an ordinary function.
 * _main, _exit and _comment are the header's main routine, exit routine and
 * comment text.
 *
 * The ROM-call numbers below only have to be consistent between the
 * programs: nothing here is run, the files are disassembled.
 */
#ifndef DOORS_H
#define DOORS_H

typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned long u32;

/* Operating-system routines, reached through the ROM-call table. */
extern void romcall_0x1A9(short x, short y, const char *text, short attr);
extern void romcall_0x19E(void);
extern short romcall_0x51(void);
extern void *romcall_0xA2(u32 size);
extern void romcall_0xA3(void *block);
#define DrawStr romcall_0x1A9
#define ClrScr romcall_0x19E
#define ngetchx romcall_0x51
#define HeapAlloc romcall_0xA2
#define HeapFree romcall_0xA3

/* Kernel values, through the RAM-call table: the calculator model and the
 * address of the screen memory. */
extern char ramcall_0x0[];
extern char ramcall_0x1[];
#define CALCULATOR ((long)ramcall_0x0)
#define LCD_MEM ((u8 *)ramcall_0x1)

#define A_NORMAL 1
#define A_REVERSE 0

#endif
