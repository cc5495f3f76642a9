| jtword: a table of word distances from the table, added to the table's
| address in an address register and jumped to with jmp (a0).
	.text
	.globl	_main
_main:
	jsr	romcall_0x51		| ngetchx
	and.w	#3,%d0
	add.w	%d0,%d0
	lea	(table,%pc),%a0
	adda.w	(%a0,%d0.w),%a0
	jmp	(%a0)
table:
	.word	w0-table
	.word	w1-table
	.word	w2-table
	.word	w3-table
w0:
	moveq	#1,%d0
	rts
w1:
	moveq	#2,%d0
	rts
w2:
	move.w	#0x4E75,%d0
	rts
w3:
	jsr	romcall_0x19E		| ClrScr
	moveq	#0,%d0
	rts
