| peafunc: a routine whose address is pushed with pea f(pc) as the argument
| of another, which calls it through a0 for each number from 3 down to 0.
	.text
	.globl	_main
_main:
	pea	(work,%pc)
	bsr.w	each
	addq.l	#4,%sp
	rts
each:
	move.l	%d3,-(%sp)
	moveq	#3,%d3
loop:
	move.w	%d3,%d0
	movea.l	(8,%sp),%a0
	jsr	(%a0)
	dbf	%d3,loop
	move.l	(%sp)+,%d3
	rts
work:
	add.w	%d0,%d1
	lsl.w	#1,%d1
	rts
