| trapend: a routine that ends with trap #15, whose handler the program
| installs in the trap's vector ($BC): the handler drops the exception frame
| and returns for the routine that trapped, so the trap never comes back.
| Its message follows the trap; the handler reads it.
	.text
	.globl	_main
_main:
	lea	(handler,%pc),%a0
	move.l	%a0,0xBC.w
	bsr.s	check
	moveq	#0,%d0
	rts
check:
	jsr	romcall_0x51		| ngetchx
	cmpi.w	#13,%d0
	bne.s	fail
	moveq	#1,%d0
	rts
fail:
	trap	#15
message:
	.asciz	"Failed"
	.even
handler:
	lea	(message,%pc),%a0
	move.b	(%a0),%d0
	addq.l	#6,%a7
	rts
