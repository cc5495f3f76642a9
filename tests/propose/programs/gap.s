| gap: a routine between two others that nothing names: its address is
| made from the routine before it, so the bytes between the two routines
| that calls reach decode to it whole.
	.text
	.globl	_main
_main:
	bsr.w	first
	lea	(first,%pc),%a0
	adda.w	#hidden-first,%a0
	jsr	(%a0)
	bsr.w	last
	rts
first:
	moveq	#1,%d0
	rts
hidden:
	move.w	%d0,%d1
	add.w	%d1,%d1
	sub.w	#3,%d1
	move.w	%d1,%d0
	rts
last:
	moveq	#2,%d0
	rts
