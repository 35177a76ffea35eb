// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// The x86 instruction sets that the library's helpers are built for, one
// spelling each. A helper is inlined into its caller (always_inline,
// whatever -fno-inline says: a call would pass secrets through the stack)
// and built for its set, which its caller's must include. Internal to the
// library.
#ifndef TARNEL_ISA_H
#define TARNEL_ISA_H

#define TARNEL_SSSE3 [[gnu::target("ssse3"), gnu::always_inline]] inline
#define TARNEL_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline
// The AES-NI helpers: every AES-NI row builds for SSSE3 too.
#define TARNEL_AESNI [[gnu::target("aes,ssse3"), gnu::always_inline]] inline

#endif  // TARNEL_ISA_H
