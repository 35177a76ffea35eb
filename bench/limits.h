// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// What the codec's work costs at the least on this CPU, inside the
// library's rules (no branch or address from a secret, nothing read past
// the NUL, no round key in memory, registers cleared after a parse): the
// library's own building blocks put together for speed alone, inlined into
// the benchmark, with no dispatch, no call through the PLT, no other
// length than 32 characters and no other path for a short text.
//
// - Decoding: the && test for a NUL among the 32 characters, then the 32
//   characters as two SSE vectors or one AVX2 vector, compares and masks
//   against constants that are memory operands, one multiply-add that
//   joins each pair of nibbles, one pack and one store. No clearing.
// - Parsing: the eleven round keys first (either schedule), then the NUL
//   test and the decoder, then the inverse cipher and the clearing.
#ifndef BENCH_LIMITS_H
#define BENCH_LIMITS_H

#include <cstddef>
#include <cstdint>

#include "aes_ni.h"
#include "decode.h"
#include "decode_avx2.h"
#include "decode_ssse3.h"
#include "wipe.h"

namespace limits {

using tarnel::aes_ni::Schedule;
namespace blocks = tarnel::blocks;

// The library's NUL test, over the 32 characters of a block.
[[gnu::always_inline]] inline bool has_32(const char *text) {
  return tarnel::none_is_nul<32>(text, 0);
}

template <typename Alphabet>
[[gnu::target("ssse3"), gnu::noinline]] void decode_sse(uint8_t *dst, const char *text) {
  if (has_32(text)) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), blocks::decode_ssse3<Alphabet>(text));
  }
}

template <typename Alphabet>
[[gnu::target("avx2"), gnu::noinline]] void decode_avx2(uint8_t *dst, const char *text) {
  if (has_32(text)) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), blocks::decode_avx2<Alphabet>(text));
  }
  _mm256_zeroupper();
}

template <Schedule kSchedule>
[[gnu::target("aes,ssse3"), gnu::noinline]] void parse_sse(const char *token, const uint8_t *key,
                                                           uint8_t *dst) {
  // Three round keys first, as in the library: SSE's decoder does not fit
  // beside all eleven.
  TARNEL_AES_NI_FIRST_ROUND_KEYS(kSchedule, key);
  asm volatile("" : "+x"(k0), "+x"(k1), "+x"(k2), "+r"(token));
  if (has_32(token)) {
    __m128i block = blocks::decode_ssse3<blocks::Modhex>(token);
    asm volatile("" : "+x"(k0), "+x"(k1), "+x"(k2), "+x"(block));
    TARNEL_AES_NI_LAST_ROUND_KEYS(kSchedule);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst),
                     tarnel::aes_ni::decrypt(block, TARNEL_AES_NI_KEYS));
  }
  tarnel::clear_registers();
}

template <Schedule kSchedule>
[[gnu::target("aes,avx2"), gnu::noinline]] void parse_avx2(const char *token, const uint8_t *key,
                                                           uint8_t *dst) {
  TARNEL_AES_NI_ROUND_KEYS(kSchedule, key);
  asm volatile("" : TARNEL_AES_NI_HELD, "+r"(token));
  if (has_32(token)) {
    const __m128i block = blocks::decode_avx2<blocks::Modhex256>(token);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst),
                     tarnel::aes_ni::decrypt(block, TARNEL_AES_NI_KEYS));
  }
  tarnel::clear_registers_avx();
}

}  // namespace limits

#endif  // BENCH_LIMITS_H
