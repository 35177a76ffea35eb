// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The library's code is built for its architecture's baseline
// (CMakeLists.txt), and its clears cover that baseline's registers alone:
// SSE2's xmm0-15 on x86-64, the general registers on 32-bit x86. Code the
// compiler generated for more (AVX's upper halves, AVX-512's registers,
// instructions a CPU without them would fault on) would hold secrets
// where nothing clears them. Fails the build where the flags given before
// the library's own left an instruction set on.
#if defined(__x86_64__)
#if defined(__SSE3__) || defined(__AVX__) || defined(__AES__) || defined(__PCLMUL__) || \
    defined(__SHA__) || defined(__GFNI__) || defined(__VAES__) || defined(__VPCLMULQDQ__)
#error "the library's x86-64 code is built for x86-64 and SSE2 alone"
#endif
#elif defined(__i386__)
#if defined(__MMX__) || defined(__SSE__) || defined(__AES__) || defined(__PCLMUL__)
#error "the library's 32-bit x86 code is built for i686 without a vector unit"
#endif
#elif defined(__aarch64__)
#if defined(__ARM_FEATURE_SVE) || defined(__ARM_FEATURE_CRYPTO) || defined(__ARM_FEATURE_AES)
#error "the library's aarch64 code is built for ARMv8-A alone"
#endif
#elif defined(__s390x__)
#if defined(__VX__) || defined(__VEC__)
#error "the library's s390x code is built without the vector facility"
#endif
#endif
