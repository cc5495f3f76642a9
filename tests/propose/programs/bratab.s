| bratab: a table of bra.w instructions that the key indexes; the jump goes
| into the table, each entry branches on to its case.
	.text
	.globl	_main
_main:
	jsr	romcall_0x51		| ngetchx
	and.w	#3,%d0
	lsl.w	#2,%d0
	jmp	(branches,%pc,%d0.w)
branches:
	bra.w	on0
	bra.w	on1
	bra.w	on2
	bra.w	on3
on0:
	moveq	#5,%d0
	rts
on1:
	jsr	romcall_0x19E		| ClrScr
on2:
	moveq	#6,%d0
	rts
on3:
	move.w	%d0,%d1
	add.w	%d1,%d0
	rts
