| reltab: a table of longword addresses in the code section, each one a
| relocation, loaded with the key as index and called through a0.
	.text
	.globl	_main
_main:
	jsr	romcall_0x51		| ngetchx
	and.w	#3,%d0
	lsl.w	#2,%d0
	lea	(handlers,%pc),%a0
	movea.l	(%a0,%d0.w),%a0
	jsr	(%a0)
	rts
handlers:
	.long	h0
	.long	h1
	.long	h2
	.long	h3
h0:
	moveq	#0,%d0
	rts
h1:
	jsr	romcall_0x19E		| ClrScr
	rts
h2:
	moveq	#2,%d0
	rts
h3:
	not.w	%d0
	rts
