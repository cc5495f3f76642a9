| lngbase: a table of longword distances from a base that is not the table
| (the dispatcher's own start, its address loaded with lea), read with the
| key as index into a data register and jumped to with jmp (a1,d0.l).
	.text
	.globl	_main
_main:
	jsr	romcall_0x51		| ngetchx
dispatch:
	and.w	#3,%d0
	lsl.w	#2,%d0
	lea	(dispatch,%pc),%a1
	move.l	(offsets,%pc,%d0.w),%d0
	jmp	(%a1,%d0.l)
offsets:
	.long	k0-dispatch
	.long	k1-dispatch
	.long	k2-dispatch
	.long	k3-dispatch
k0:
	moveq	#1,%d0
	rts
k1:
	moveq	#2,%d0
	rts
k2:
	moveq	#0x4E,%d0
	lsl.w	#8,%d0
	rts
k3:
	jsr	romcall_0x19E		| ClrScr
	moveq	#-1,%d0
	rts
