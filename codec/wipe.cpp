// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// burn_stack (wipe.h), in assembly on each architecture that the library
// is built for: it zeros the bytes just below its caller's stack
// pointer, where the frames of the functions that the caller has just
// called lay. A compiled burner puts its own frame (saved registers, a
// stack protector's canary, padding for alignment, a sanitizer's red
// zones) between its caller's stack pointer and the area it zeros, so
// that the bytes in that gap keep whatever a cipher spilled there; and
// whether it gets one depends on the flags of each build. These move the
// stack pointer down over the area before they write it (a write below
// the stack pointer is one that a signal frame may overwrite, and one that
// valgrind reports), zero every byte from there up to the return address
// and give the stack pointer back. depth is a multiple of 16.
// It starts with its landing for indirect branches (endbr, bti c), a
// no-op on CPUs and builds without branch protection.
#include "wipe.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__s390x__)
// A hidden function of the library, in its text; the body is each
// architecture's.
asm(R"(
	.text
	.globl	tarnel_burn_stack
	.hidden	tarnel_burn_stack
	.type	tarnel_burn_stack, %function
	.p2align 4
tarnel_burn_stack:
)"
#endif
#if defined(__x86_64__)
    // rdi: depth. rax keeps the entry's rsp, which points at the return
    // address; movups, as rsp is 8 past a multiple of 16 there.
    R"(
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
	)"
#elif defined(__i386__)
// depth at 4(%esp). General registers only: the baseline of 32-bit x86
// has no vector unit.
R"(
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
	)"
#elif defined(__aarch64__)
// x0: depth. A leaf that saves no return address: nothing to sign. sp
// stays a multiple of 16.
R"(
	hint	#34
	mov	x1, sp
	sub	x2, x1, x0
	mov	sp, x2
	cbz	x0, 2f
1:	stp	xzr, xzr, [x2], #16
	cmp	x2, x1
	b.lo	1b
2:	mov	sp, x1
	ret
	)"
#elif defined(__s390x__)
// r2: depth. Below the caller's r15 lie the frames of its callees, and
// above it, in the caller's own frame, the register save area where the
// callee it called saved r6 to r15 (each function saves its registers in
// its caller's frame): what the callee held in them, a secret that it
// kept across a call, stays there. Those 80 bytes, at 48 to 127 above
// r15, are zeroed too; the caller keeps nothing of its own in that area,
// which is its callees'.
R"(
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
	)"
#endif
#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__s390x__)
    R"(
	.size	tarnel_burn_stack, .-tarnel_burn_stack
)");
#else
    // Elsewhere a compiled burner, with no frame of its own to speak of: no
    // protector, no sanitizer, and an area whose address escapes, so that the
    // stores stay. What its own frame adds between it and the caller, the
    // depths' margin covers.
    extern "C"
    [[gnu::noinline, gnu::no_stack_protector, gnu::no_sanitize("address", "undefined")]] void
    tarnel_burn_stack(size_t depth) {
  constexpr size_t kMaxDepth = 4096;
  unsigned char area[kMaxDepth];
  for (size_t i = kMaxDepth - (depth < kMaxDepth ? depth : kMaxDepth); i < kMaxDepth; ++i) {
    area[i] = 0;
  }
  asm volatile("" : : "r"(area) : "memory");
}
#endif
