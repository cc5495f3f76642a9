| rte: an interrupt handler, installed through its PC-relative address,
| that ends with rte; a routine that keeps the condition codes and ends
| with rtr. Data follows each of them.
	.text
	.globl	_main
_main:
	lea	(tick,%pc),%a0
	move.l	%a0,(0x64).w		| the level 1 autovector
	bsr.w	keep
	rts
keep:
	move.w	%sr,-(%sp)
	addq.w	#1,%d0
	rtr
steps:
	.word	0x7001, 0x4E75, 0x0102
tick:
	addq.l	#1,ticks
	rte
name:
	.ascii	"tick"
	.word	0x6100, 0x0004

	.lcomm	ticks,4
