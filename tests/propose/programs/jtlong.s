| jtlong: a table of longword distances from the table (dc.l label-table),
| added to its address and jumped to with jmp (a0).
	.text
	.globl	_main
_main:
	jsr	romcall_0x51		| ngetchx
	and.w	#3,%d0
	lsl.w	#2,%d0
	lea	(table,%pc),%a0
	move.l	(%a0,%d0.w),%d0
	adda.l	%d0,%a0
	jmp	(%a0)
table:
	.long	l0-table
	.long	l1-table
	.long	l2-table
	.long	l3-table
l0:
	moveq	#3,%d0
	rts
l1:
	addq.w	#1,%d1
	move.w	%d1,%d0
	rts
l2:
	jsr	romcall_0x19E		| ClrScr
	moveq	#-1,%d0
	rts
l3:
	moveq	#0,%d0
	rts
