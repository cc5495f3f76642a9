| jmptab: a table of absolute jumps (jmp label, each address a relocation),
| six bytes an entry, jumped into with the key times six as index.
	.text
	.globl	_main
_main:
	jsr	romcall_0x51		| ngetchx
	and.w	#3,%d0
	move.w	%d0,%d1
	add.w	%d0,%d0
	add.w	%d1,%d0
	add.w	%d0,%d0
	jmp	(table,%pc,%d0.w)
table:
	jmp	(j0).l
	jmp	(j1).l
	jmp	(j2).l
	jmp	(j3).l
j0:
	moveq	#1,%d0
	rts
j1:
	moveq	#2,%d0
	rts
j2:
	jsr	romcall_0x19E		| ClrScr
	moveq	#0,%d0
	rts
j3:
	move.w	#0x4E75,%d0
	rts
