// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// residue_call (residue_call.h) on i686, in assembly: no compiled code may
// run between the clearing, the call and the capture.
// residue_call(call, input, out, registers, mode), all on the stack. The
// callee-saved registers are zeroed too, as on x86-64, and the stack is
// kept 16-byte aligned at the call, as GCC expects.

  .text
  .globl residue_call
  .type residue_call, @function
residue_call:
  pushl %ebx
  pushl %esi
  pushl %edi
  pushl %ebp
  movl 24(%esp), %ecx
  movl 28(%esp), %edx
  movl 36(%esp), %eax
  subl $4, %esp
  pushl %edx
  pushl %ecx
  cmpl $1, %eax
  jb 2f
  cmpl $2, %eax
  jb 1f
  vzeroall
  jmp 2f
1:
  pxor %xmm0, %xmm0
  pxor %xmm1, %xmm1
  pxor %xmm2, %xmm2
  pxor %xmm3, %xmm3
  pxor %xmm4, %xmm4
  pxor %xmm5, %xmm5
  pxor %xmm6, %xmm6
  pxor %xmm7, %xmm7
2:
  movl 44(%esp), %ebx
  movl %esp, 160(%ebx)
  xorl %eax, %eax
  xorl %ecx, %ecx
  xorl %edx, %edx
  xorl %ebx, %ebx
  xorl %esi, %esi
  xorl %edi, %edi
  xorl %ebp, %ebp
  call *32(%esp)
  addl $12, %esp
  movl 32(%esp), %ebx
  movl %eax, 0(%ebx)
  movl %ecx, 4(%ebx)
  movl %edx, 8(%ebx)
  cmpl $1, 36(%esp)
  jb 3f
  movdqu %xmm0, 16(%ebx)
  movdqu %xmm1, 32(%ebx)
  movdqu %xmm2, 48(%ebx)
  movdqu %xmm3, 64(%ebx)
  movdqu %xmm4, 80(%ebx)
  movdqu %xmm5, 96(%ebx)
  movdqu %xmm6, 112(%ebx)
  movdqu %xmm7, 128(%ebx)
3:
  popl %ebp
  popl %edi
  popl %esi
  popl %ebx
  ret
  .size residue_call, .-residue_call

  // No executable stack for the programs that link this.
  .section .note.GNU-stack,"",@progbits
