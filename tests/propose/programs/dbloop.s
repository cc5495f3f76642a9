| dbloop: a loop counted by dbra that walks a table of word distances from a
| base (lea), calling each routine in turn with jsr (a3,d0.w).
	.text
	.globl	_main
_main:
	movem.l	%d3/%a2-%a3,-(%a7)
	lea	(steps,%pc),%a2
	lea	(base,%pc),%a3
	moveq	#3,%d3
loop:
	move.w	(%a2)+,%d0
	jsr	(%a3,%d0.w)
	dbra	%d3,loop
	movem.l	(%a7)+,%d3/%a2-%a3
	rts
steps:
	.word	s0-base
	.word	s1-base
	.word	s2-base
	.word	s3-base
base:
s0:
	moveq	#1,%d1
	rts
s1:
	add.w	%d1,%d1
	rts
s2:
	jsr	romcall_0x19E		| ClrScr
	rts
s3:
	move.w	#0x4E75,%d2
	rts
