// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_burn_stack (wipe.h) on s390x, as on x86-64 (wipe_x86_64.S): the
// depth bytes below the caller's r15 zeroed, with no frame of its own
// between. r2: depth. Below the caller's r15 lie the frames of its
// callees, and above it, in the caller's own frame, the register save
// area where the callee it called saved r6 to r15 (each function saves
// its registers in its caller's frame): what the callee held in them, a
// secret that it kept across a call, stays there. Those 80 bytes, at 48
// to 127 above r15, are zeroed too; the caller keeps nothing of its own in
// that area, which is its callees'.

#include "wipe_asm.h"

TARNEL_BURNER_START
	lgr	%r1, %r15
	xc	48(80,%r1), 48(%r1)
	sgr	%r15, %r2
	lgr	%r3, %r15
	ltgr	%r2, %r2
	je	2f
1:	xc	0(16,%r3), 0(%r3)
	la	%r3, 16(%r3)
	clgr	%r3, %r1
	jl	1b
2:	lgr	%r15, %r1
	br	%r14
TARNEL_BURNER_END

TARNEL_NO_EXECUTABLE_STACK
