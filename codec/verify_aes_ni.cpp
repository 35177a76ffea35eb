// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_verify on x86-64 with AES-NI, AVX2 and PCLMULQDQ as one piece of
// work, as tarnel_parse's fused AVX2 path (parse_aes_ni.cpp) is: the
// round keys first; then, while their chain is in flight, the text's
// checks, which are public (no NUL among its 32 characters, its NUL after
// them, every one a ModHex letter, tested as one vector in the five
// registers that the round keys leave) and its decoding; then the
// decryption, the
// checksum of the block in its register, the uid and the counter against
// the record's, the verdict as masks, and the clearing. Nothing secret is
// written to memory but the result's *seen: there is no frame to burn.
#include "verify.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include "aes_ni.h"
#include "crc16_pclmul.h"
#include "decode.h"
#include "decode_blocks.h"
#include "wipe.h"

namespace tarnel {
namespace {

using aes_ni::Schedule;

constexpr size_t kTokenLength = 32;

// Whether the 32 characters at text (all readable) are ModHex letters of
// either case, in the few registers that the round keys leave: a letter
// is a character whose bit in a table by its low nibble is also set in a
// table by its high nibble: bit 0 for 0x4X and 0x6X (b-l, n), bit 1 for
// 0x5X and 0x7X (r, t-v), either case alike. PSHUFB reads each table by
// nibble.
alignas(32) constexpr uint8_t kByLow[32] = {0, 0, 3, 1, 3, 3, 3, 1, 1, 1, 1, 1, 1, 0, 1, 0,
                                            0, 0, 3, 1, 3, 3, 3, 1, 1, 1, 1, 1, 1, 0, 1, 0};
alignas(32) constexpr uint8_t kLowNibble[32] = {
    0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F,
    0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
alignas(32) constexpr uint8_t kByHigh[32] = {0, 0, 0, 0, 1, 2, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 1, 2, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
[[gnu::target("avx2"), gnu::always_inline]] inline bool all_modhex(const char *text) {
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text));
  // From memory, through a pointer the compiler cannot see through, so
  // that each AND reads it there: no register, and no instructions to
  // build it.
  const uint8_t *nibbles = kLowNibble;
  asm("" : "+r"(nibbles));
  const __m256i nibble = _mm256_load_si256(reinterpret_cast<const __m256i *>(nibbles));
  const __m256i low = _mm256_shuffle_epi8(
      _mm256_load_si256(reinterpret_cast<const __m256i *>(kByLow)), _mm256_and_si256(c, nibble));
  const __m256i high =
      _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i *>(kByHigh)),
                          _mm256_and_si256(_mm256_srli_epi16(c, 4), nibble));
  const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(low, high), _mm256_setzero_si256());
  return _mm256_testz_si256(none, none) != 0;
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
  if (!none_is_nul<kTokenLength>(token, 0) || token[kTokenLength] != '\0' || !all_modhex(token)) {
    *seen = 0;
    clear_registers<kAfterAvx>();
    return TARNEL_MALFORMED;
  }
  const __m128i plain = aes_ni::decrypt(blocks::decode_avx2<blocks::Modhex>(token), r);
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
