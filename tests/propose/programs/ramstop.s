| ramstop: a call of a routine that loops for ever, then a table whose
| first word reads as move.w #imm,d0 with the high word of a longword
| RAM-call reference as its immediate: traced from the call, doorstep
| stops on it unless a StopPoint is given after the call.
	.text
	.globl	_main
_main:
	jsr	romcall_0x51		| ngetchx
	bsr.w	forever
places:
	.word	0x303C
	.long	ramcall_0x1		| the screen memory
	.word	0
forever:
	movea.l	(places+2,%pc),%a0
	move.b	%d0,(%a0)
	bra.s	forever
