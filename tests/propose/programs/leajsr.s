| leajsr: a routine reached only by lea f(pc),a0 and jsr (a0).
	.text
	.globl	_main
_main:
	lea	(work,%pc),%a0
	moveq	#5,%d0
	jsr	(%a0)
	rts
work:
	add.w	%d0,%d0
	move.w	%d0,%d1
	lsl.w	#2,%d1
	add.w	%d1,%d0
	rts
