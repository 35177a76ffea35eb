// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// What every assembly burner (wipe_ARCH.S) says around its body: the
// function's symbol, hidden in the library, and its end; and the GNU
// property note of a 64-bit target, in which the build's branch
// protection marks the object as the compiler marks its own.
#ifndef TARNEL_WIPE_ASM_H
#define TARNEL_WIPE_ASM_H

// clang-format off
#define TARNEL_BURNER_START                      \
  .text;                                         \
  .globl tarnel_burn_stack;                      \
  .hidden tarnel_burn_stack;                     \
  .type tarnel_burn_stack, %function;            \
  .p2align 4;                                    \
  tarnel_burn_stack:

// Right after the body: the function's size.
#define TARNEL_BURNER_END .size tarnel_burn_stack, .-tarnel_burn_stack

// Last: no executable stack for the library.
#define TARNEL_NO_EXECUTABLE_STACK .section .note.GNU-stack, "", %progbits

// A note of NT_GNU_PROPERTY_TYPE_0 (5) from "GNU" with one property of 4
// bytes, padded to 8.
#define TARNEL_PROPERTY_NOTE_64(type, value)     \
  .section .note.gnu.property, "a";              \
  .p2align 3;                                    \
  .long 4;                                       \
  .long 16;                                      \
  .long 5;                                       \
  .asciz "GNU";                                  \
  .long type;                                    \
  .long 4;                                       \
  .long value;                                   \
  .long 0
// clang-format on

#endif  // TARNEL_WIPE_ASM_H
