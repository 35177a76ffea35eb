// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_verify on x86-64 with AES-NI, AVX2 and PCLMULQDQ as one piece of
// work, as tarnel_parse's fused AVX2 path (parse_aes_ni.cpp) is: the
// round keys first; then, while their chain is in flight, the text's
// checks, which are public (no NUL among its 32 characters, its NUL after
// them, every one a ModHex letter, found by the same table lookups that
// decode it, in the five registers that the round keys leave); then the
// decryption, the checksum of the block in its register, the uid and the
// counter against the record's, the verdict as masks, and the clearing.
// Nothing secret is written to memory but the result's *seen: there is no
// frame to burn.
#include "verify.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include "aes_ni.h"
#include "crc16_pclmul.h"
#include "decode.h"
#include "decode_blocks.h"
#include "isa.h"
#include "wipe.h"

namespace tarnel {
namespace {

using aes_ni::Schedule;

constexpr size_t kTokenLength = 32;

// The token's 32 characters at text (all readable, none the NUL) into
// its block, and whether every one is a ModHex letter of either case, in
// the few registers that the round keys leave. The text is public, so its
// letters may index PSHUFB's tables (registers, not memory). A letter is
// 0x40 to 0x7F: a signed saturating subtraction of 0x40 leaves it 0x00 to
// 0x3F and every other character with bit 7 set, which PSHUFB reads as 0.
// Bit 5 is the case, ignored; bit 4 chooses between the two tables, by
// the low nibble: 0x4X and 0x6X (b-l, n), 0x5X and 0x7X (r, t-v). Each
// letter's entry is its value with bit 4 set, every other entry 0.
struct alignas(32) Letters {
  uint8_t first[32], second[32], minus[32], marked[32], value[32], weights[32];
};
constexpr Letters make_letters() {
  constexpr char kAlphabet[] = "cbdefghijklnrtuv";
  Letters t{};
  for (uint8_t v = 0; v < 16; ++v) {
    const auto c = static_cast<uint8_t>(kAlphabet[v]);
    uint8_t *half = (c & 0x10) == 0 ? t.first : t.second;
    half[c & 0x0F] = half[16 + (c & 0x0F)] = static_cast<uint8_t>(0x10 | v);
  }
  for (size_t i = 0; i < 32; ++i) {
    t.minus[i] = 0x40;
    t.marked[i] = 0x10;
    t.value[i] = 0x0F;
    t.weights[i] = i % 2 == 0 ? 0x10 : 0x01;  // the high nibble's weight, then the low one's
  }
  return t;
}
constexpr Letters kLetters = make_letters();

// The block, and whether every character was a letter. Returned, not
// written through a reference: a block whose address is taken may be
// kept in the frame (as GCC does under AddressSanitizer's flags).
struct Decoded {
  __m128i block;
  bool letters;
};
TARNEL_AVX2 Decoded modhex_block(const char *text) {
  // Through a pointer the compiler cannot see through, so that each
  // constant is a memory operand: no register for one, nor instructions
  // to build it.
  const Letters *k = &kLetters;
  asm("" : "+r"(k));
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text));
  const __m256i index = _mm256_subs_epi8(c, blocks::row(k->minus, __m256i{}));
  // Bit 4 of each index, moved to bit 7, where PBLENDVB reads it.
  const __m256i entries = _mm256_blendv_epi8(
      _mm256_shuffle_epi8(blocks::row(k->first, __m256i{}), index),
      _mm256_shuffle_epi8(blocks::row(k->second, __m256i{}), index), _mm256_slli_epi16(index, 3));
  const __m256i values = _mm256_and_si256(entries, blocks::row(k->value, __m256i{}));
  const __m256i pairs = _mm256_maddubs_epi16(values, blocks::row(k->weights, __m256i{}));
  return {_mm_packus_epi16(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1)),
          _mm256_testc_si256(entries, blocks::row(k->marked, __m256i{})) != 0};
}

// A text that is not a token: nothing of the key is left in a register.
[[gnu::always_inline]] inline int malformed(uint32_t *seen) {
  *seen = 0;
  clear_registers<kAfterAvx>();
  return TARNEL_MALFORMED;
}

}  // namespace

// The round keys are held as parse_avx2 holds them, then the token's
// address; the branches are the text's checks, on its length and its
// characters, which are public.
template <Schedule kSchedule>
TARNEL_HOLDS_ROUND_KEYS("aes,avx2,pclmul")
int verify_avx2(const char *token, const uint8_t *key, const uint8_t *uid, uint32_t last,
                uint32_t *seen) {
  const aes_ni::RoundKeys r = aes_ni::held(aes_ni::round_keys<kSchedule>(key));
  asm volatile("" : "+r"(token));
  if (!none_is_nul<kTokenLength>(token, 0) || token[kTokenLength] != '\0') {
    return malformed(seen);
  }
  const Decoded cipher = modhex_block(token);
  if (!cipher.letters) {
    return malformed(seen);
  }
  const __m128i plain = aes_ni::decrypt(cipher.block, r);
  const uint32_t bad_checksum = nonzero(pclmul::crc16_of_block(plain) ^ TARNEL_CRC16_GOOD);
  // The block's first eight bytes: the uid, then the counter.
  const uint64_t front = static_cast<uint64_t>(_mm_cvtsi128_si64(plain));
  uint32_t uid_low;
  uint16_t uid_high;
  __builtin_memcpy(&uid_low, uid, sizeof uid_low);
  __builtin_memcpy(&uid_high, uid + sizeof uid_low, sizeof uid_high);
  const uint64_t record = uint64_t{uid_low} | uint64_t{uid_high} << 32;
  const uint32_t bad_uid = nonzero((front ^ record) & 0xFFFFFFFFFFFFU);
  // Bytes 10 and 11: the timestamp's high byte, then the session use.
  const uint32_t session_use = static_cast<uint32_t>(_mm_extract_epi16(plain, 5)) >> 8;
  const uint32_t now = (static_cast<uint32_t>(front >> 48) & 0x7FFFU) << 8 | session_use;
  const uint32_t reason = verdict(bad_checksum, bad_uid, now, last, seen);
  clear_vector_registers<kAfterAvx>();
  return static_cast<int>(clear_general_registers_but(reason));
}

}  // namespace tarnel

#else

namespace tarnel {

// Never run: their rows need what no CPU of this target has.
template <aes_ni::Schedule kSchedule>
int verify_avx2(const char *, const uint8_t *, const uint8_t *, uint32_t, uint32_t *) {
  __builtin_trap();
}

}  // namespace tarnel

#endif

namespace tarnel {

template int verify_avx2<aes_ni::Schedule::kKeygenAssist>(const char *, const uint8_t *,
                                                          const uint8_t *, uint32_t, uint32_t *);
template int verify_avx2<aes_ni::Schedule::kEnclast>(const char *, const uint8_t *, const uint8_t *,
                                                     uint32_t, uint32_t *);

}  // namespace tarnel
