| jsrtab: a table of word distances from the table, read with the key as
| index and called with jsr (the table's address plus the distance); the
| caller goes on after each call.
	.text
	.globl	_main
_main:
	jsr	romcall_0x51		| ngetchx
	and.w	#3,%d0
	add.w	%d0,%d0
	lea	(table,%pc),%a0
	move.w	(%a0,%d0.w),%d0
	jsr	(%a0,%d0.w)
	addq.w	#1,%d0
	rts
table:
	.word	c0-table
	.word	c1-table
	.word	c2-table
	.word	c3-table
c0:
	moveq	#5,%d0
	rts
c1:
	move.w	%d1,%d0
	add.w	%d0,%d0
	rts
c2:
	jsr	romcall_0x19E		| ClrScr
	moveq	#0,%d0
	rts
c3:
	move.w	#0x4E75,%d0
	rts
