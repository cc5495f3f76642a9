| immfunc: a routine whose absolute address (a relocation) is loaded as an
| immediate with movea.l #label,a2, kept in a2 and called through it twice;
| another whose address is stored in the BSS with move.l #label and called
| from there.
	.text
	.globl	_main
_main:
	movea.l	#twice,%a2
	move.l	#later,slot
	moveq	#3,%d0
	jsr	(%a2)
	jsr	(%a2)
	movea.l	slot,%a0
	jsr	(%a0)
	rts
twice:
	add.w	%d0,%d0
	rts
later:
	jsr	romcall_0x19E		| ClrScr
	moveq	#0,%d0
	rts
	.bss
slot:
	.skip	4
