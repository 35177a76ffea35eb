// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The AES-NI backend: one block under one key, the round keys in vector
// registers only (aes_ni.h). On x86-64 nothing secret is written to
// memory; 32-bit x86 has eight vector registers, and there the caller
// burns what spilled.
#include "aes_ni.h"

#include "aes.h"

#if defined(__x86_64__) || defined(__i386__)

namespace tarnel {

TARNEL_HOLDS_ROUND_KEYS("aes,ssse3")
void aes_ni_decrypt(uint8_t *out, const uint8_t *in, const uint8_t *key) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                   aes_ni::decrypt_under<aes_ni::Schedule::kKeygenAssist>(x, key));
}

}  // namespace tarnel

#else

namespace tarnel {

// Never chosen: its row needs what no CPU of this target has.
void aes_ni_decrypt(uint8_t *, const uint8_t *, const uint8_t *) { __builtin_trap(); }

}  // namespace tarnel

#endif
