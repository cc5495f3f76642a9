| Signed division and the remainders for the 68000, which divides only 32 by
| 16 bits (divu.w, divs.w). GCC calls these for / and % of 32-bit values.
| Debian's libgcc is built for the 68020: its __divsi3, __modsi3 and
| __umodsi3 call __udivsi3 with bsr.l, which the 68000 does not have. Its
| __udivsi3 and __mulsi3 are plain 68000 code; these routines call them, and
| ld -r takes them from libgcc.
|
| Arguments are on the stack (dividend at 4(sp), divisor at 8(sp)), the
| result is in d0; d0, d1, a0 and a1 may be clobbered.

	.text
	.even

	.globl	__divsi3
	.type	__divsi3,@function
__divsi3:
	move.l	%d2,-(%sp)
	moveq	#0,%d2			| bit 0: negate the quotient
	move.l	8(%sp),%d0
	bpl.s	1f
	neg.l	%d0
	eori.b	#1,%d2
1:	move.l	12(%sp),%d1
	bpl.s	2f
	neg.l	%d1
	eori.b	#1,%d2
2:	move.l	%d1,-(%sp)
	move.l	%d0,-(%sp)
	jsr	__udivsi3
	addq.l	#8,%sp
	tst.b	%d2
	beq.s	3f
	neg.l	%d0
3:	move.l	(%sp)+,%d2
	rts
	.size	__divsi3,.-__divsi3

| a % b = a - (a / b) * b, for both signs; the remainder takes the sign of
| the dividend, as C wants.
	.globl	__modsi3
	.type	__modsi3,@function
__modsi3:
	move.l	8(%sp),%d1
	move.l	4(%sp),%d0
	move.l	%d1,-(%sp)
	move.l	%d0,-(%sp)
	bsr.w	__divsi3
	bra.s	remainder
	.size	__modsi3,.-__modsi3

	.globl	__umodsi3
	.type	__umodsi3,@function
__umodsi3:
	move.l	8(%sp),%d1
	move.l	4(%sp),%d0
	move.l	%d1,-(%sp)
	move.l	%d0,-(%sp)
	jsr	__udivsi3
| The quotient is in d0 and the arguments on the stack: multiply back and
| subtract from the dividend.
remainder:
	addq.l	#8,%sp
	move.l	8(%sp),%d1
	move.l	%d1,-(%sp)
	move.l	%d0,-(%sp)
	bsr.w	__mulsi3
	addq.l	#8,%sp
	move.l	4(%sp),%d1
	sub.l	%d0,%d1
	move.l	%d1,%d0
	rts
	.size	__umodsi3,.-__umodsi3

	.section .note.GNU-stack,"",@progbits
