| romdata: a ROM call that does not return (the system's error exit),
| right before a text and a table of words.
	.text
	.globl	_main
_main:
	jsr	romcall_0x51		| ngetchx
	tst.w	%d0
	beq.s	quit
	moveq	#1,%d0
	rts
quit:
	move.w	#0x32,-(%sp)
	jsr	romcall_0x152		| ER_throw: never returns
why:
	.ascii	"quit"
	.word	0x7001, 0x4E75, 0x4A40, 0x6700
