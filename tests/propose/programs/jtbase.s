| jtbase: a table of word distances from a base that is not the table
| itself, read with the key as index; the distance is added to the base
| and jumped to. The cases are reached only through the table.
	.text
	.globl	_main
_main:
	jsr	romcall_0x51		| ngetchx: the key in d0
	and.w	#3,%d0
	add.w	%d0,%d0
	move.w	(offsets,%pc,%d0.w),%d1
	lea	(base,%pc),%a0
	jmp	(0,%a0,%d1.w)
offsets:
	.word	key0-base
	.word	key1-base
	.word	key2-base
	.word	key3-base
base:
key0:
	moveq	#10,%d0
	rts
key1:
	moveq	#11,%d0
	bra.s	show
key2:
	move.w	#0x120,%d0
	bra.s	show
key3:
	jsr	romcall_0x19E		| ClrScr
	moveq	#0,%d0
show:
	move.w	%d0,-(%sp)
	pea	(text,%pc)
	clr.l	-(%sp)
	jsr	romcall_0x1A9		| DrawStr
	lea	(10,%sp),%sp
	rts
text:
	.asciz	"key"
