| inline: texts placed right after bsr.w say; say takes its return address
| as the text, draws it and jumps past it to the word after, so the call
| returns, only further on.
	.text
	.globl	_main
_main:
	bsr.w	say
	.asciz	"Hello"
	.even
	bsr.w	say
	.asciz	"Bye!"
	.even
	moveq	#0,%d0
	rts
say:
	movea.l	(%sp)+,%a2
	move.w	#1,-(%sp)
	move.l	%a2,-(%sp)
	clr.l	-(%sp)
	jsr	romcall_0x1A9		| DrawStr
	lea	(10,%sp),%sp
skip:
	tst.b	(%a2)+
	bne.s	skip
	move.l	%a2,%d0
	addq.l	#1,%d0
	and.w	#0xFFFE,%d0
	movea.l	%d0,%a0
	jmp	(%a0)
