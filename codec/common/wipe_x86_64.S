// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_burn_stack (wipe.h) on x86-64: zeros the depth bytes just below
// its caller's stack pointer, where the frames of the functions that the
// caller has just called lay. In assembly, so that no frame of its own
// (saved registers, a stack protector's canary, alignment, a sanitizer's
// red zones) lies between the caller's stack pointer and the area, and no
// build's flags can put one there. It moves the stack pointer down over
// the area before it writes it (a write below the stack pointer is one
// that a signal frame may overwrite, and one that valgrind reports),
// zeros every byte from there up to the return address and gives the
// stack pointer back. depth is a multiple of 16.
// rdi: depth. rax keeps the entry's rsp, which points at the return
// address; movups, as rsp is 8 past a multiple of 16 there.

#include "wipe_asm.h"

TARNEL_BURNER_START
	// The landing of an indirect branch under CET; a no-op elsewhere.
	endbr64
	movq	%rsp, %rax
	subq	%rdi, %rsp
	movq	%rsp, %rcx
	pxor	%xmm0, %xmm0
	testq	%rdi, %rdi
	jz	2f
1:	movups	%xmm0, (%rcx)
	addq	$16, %rcx
	cmpq	%rax, %rcx
	jb	1b
2:	movq	%rax, %rsp
	ret
TARNEL_BURNER_END

#if defined(__CET__)
	// The CET marks that the build asks for (IBT 1, SHSTK 2), as the
	// compiler writes them for its own objects: a GNU property note.
TARNEL_PROPERTY_NOTE_64(0xc0000002, (__CET__ & 3))
#endif

TARNEL_NO_EXECUTABLE_STACK
