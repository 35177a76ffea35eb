// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_burn_stack (wipe.h) on 32-bit x86, as on x86-64 (wipe_x86_64.S):
// the depth bytes below the caller's stack pointer zeroed, with no frame
// of its own between. depth at 4(%esp). General registers only: the
// baseline of 32-bit x86 has no vector unit.

#include "wipe_asm.h"

TARNEL_BURNER_START
	// The landing of an indirect branch under CET; a no-op elsewhere.
	endbr32
	movl	4(%esp), %ecx
	movl	%esp, %eax
	subl	%ecx, %esp
	movl	%esp, %edx
	testl	%ecx, %ecx
	jz	2f
1:	movl	$0, (%edx)
	movl	$0, 4(%edx)
	movl	$0, 8(%edx)
	movl	$0, 12(%edx)
	addl	$16, %edx
	cmpl	%eax, %edx
	jb	1b
2:	movl	%eax, %esp
	ret
TARNEL_BURNER_END

#if defined(__CET__)
	// The CET marks that the build asks for (IBT 1, SHSTK 2): a GNU
	// property note, 4-byte aligned on 32-bit x86.
	.section .note.gnu.property, "a"
	.p2align 2
	.long	4
	.long	12
	.long	5
	.asciz	"GNU"
	.long	0xc0000002
	.long	4
	.long	(__CET__ & 3)
#endif

TARNEL_NO_EXECUTABLE_STACK
