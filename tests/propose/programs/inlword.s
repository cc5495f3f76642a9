| inlword: arguments in the bytes right after a call. getw pops its return
| address, reads the word there and jumps past it; getl reads the longword
| at its return address and adds 4 to the address on the stack before rts.
	.text
	.globl	_main
_main:
	bsr.w	getw
	.word	0x4E75
	move.w	%d0,%d1
	bsr.w	getl
	.long	0x303C4E75
	add.w	%d1,%d0
	rts
getw:
	movea.l	(%sp)+,%a0
	move.w	(%a0)+,%d0
	jmp	(%a0)
getl:
	movea.l	(%sp),%a0
	move.l	(%a0),%d0
	addq.l	#4,(%sp)
	rts
