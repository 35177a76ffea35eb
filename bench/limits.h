// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// What the codec's work costs at the least on this CPU, written apart from
// the library, for speed alone, inside its rules: no branch or address
// from a secret, nothing read past the NUL, no round key in memory, the
// registers cleared after a parse. It shares no code with the library:
// the decoders are another design (a PSHUFB table of values for each group
// of characters), the key schedule Intel's AES-NI white paper's
// with a shorter XOR chain, and there is no dispatch, no call
// through the PLT, no other length than 32 characters and no other path
// for a short text.
#ifndef BENCH_LIMITS_H
#define BENCH_LIMITS_H

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace limits {

enum class Alphabet { kHex, kModhex };
enum class Schedule { kKeygenAssist, kEnclast };

// Whether the 32 characters hold no NUL, read one at a time in order, so
// that nothing past a NUL is read.
[[gnu::always_inline]] inline bool no_nul_in_32(const char *text) {
#pragma GCC unroll 32
  for (size_t i = 0; i < 32; ++i) {
    if (text[i] == '\0') {
      return false;
    }
  }
  return true;
}

// Values of each character, 0 outside the alphabet: a 16-entry table by its
// low nibble for each group of characters that the alphabet uses (hex:
// digits, letters; ModHex: the letters c to n, r to v), the one of its own
// group kept by a compare of its high nibble, whose bit 1 (the case) is
// set first for letters.
// The alphabet's two groups: the value of each low nibble in the first and
// in the second, and the high nibble (case folded, for letters) of each.
template <Alphabet kAlphabet>
struct Groups;
template <>
struct Groups<Alphabet::kHex> {
  // 0-9 at 0x30-0x39; a-f at 0x61-0x66, A-F at 0x41-0x46.
  static constexpr char kFirst[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  static constexpr char kSecond[16] = {0, 10, 11, 12, 13, 14, 15};
  static constexpr bool kFirstIsLetters = false;
  static constexpr char kFirstHigh = 3;
  static constexpr char kSecondHigh = 6;
};
template <>
struct Groups<Alphabet::kModhex> {
  // c b d e f g h i j k l n at 0x62-0x6e; r t u v at 0x72, 0x74-0x76.
  static constexpr char kFirst[16] = {0, 0, 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11, 0};
  static constexpr char kSecond[16] = {0, 0, 12, 0, 13, 14, 15};
  static constexpr bool kFirstIsLetters = true;
  static constexpr char kFirstHigh = 6;
  static constexpr char kSecondHigh = 7;
};

template <Alphabet kAlphabet>
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i values(__m128i c) {
  using G = Groups<kAlphabet>;
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(G::kFirst));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(G::kSecond));
  const __m128i low = _mm_and_si128(c, _mm_set1_epi8(0x0f));
  const __m128i high = _mm_and_si128(_mm_srli_epi16(c, 4), _mm_set1_epi8(0x0f));
  // Upper- and lower-case letters alike: high nibble 4 or 6, 5 or 7.
  const __m128i folded = _mm_or_si128(high, _mm_set1_epi8(2));
  const __m128i in_first =
      _mm_cmpeq_epi8(G::kFirstIsLetters ? folded : high, _mm_set1_epi8(G::kFirstHigh));
  const __m128i in_second = _mm_cmpeq_epi8(folded, _mm_set1_epi8(G::kSecondHigh));
  return _mm_or_si128(_mm_and_si128(_mm_shuffle_epi8(first, low), in_first),
                      _mm_and_si128(_mm_shuffle_epi8(second, low), in_second));
}

// The sixteen bytes of 32 characters' values: each pair joined (high * 16
// + low) by a multiply-add, then packed.
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i join(__m128i a, __m128i b) {
  const __m128i weights = _mm_set1_epi16(0x0110);  // bytes 16, 1
  return _mm_packus_epi16(_mm_maddubs_epi16(a, weights), _mm_maddubs_epi16(b, weights));
}

template <Alphabet kAlphabet>
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i block_sse(const char *text) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16));
  return join(values<kAlphabet>(a), values<kAlphabet>(b));
}

// The same over one 32-byte vector.
template <Alphabet kAlphabet>
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i block_avx2(const char *text) {
  using G = Groups<kAlphabet>;
  const __m256i first =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(G::kFirst)));
  const __m256i second =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(G::kSecond)));
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text));
  const __m256i low = _mm256_and_si256(c, _mm256_set1_epi8(0x0f));
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(c, 4), _mm256_set1_epi8(0x0f));
  const __m256i folded = _mm256_or_si256(high, _mm256_set1_epi8(2));
  const __m256i in_first =
      _mm256_cmpeq_epi8(G::kFirstIsLetters ? folded : high, _mm256_set1_epi8(G::kFirstHigh));
  const __m256i in_second = _mm256_cmpeq_epi8(folded, _mm256_set1_epi8(G::kSecondHigh));
  const __m256i v = _mm256_or_si256(_mm256_and_si256(_mm256_shuffle_epi8(first, low), in_first),
                                    _mm256_and_si256(_mm256_shuffle_epi8(second, low), in_second));
  const __m256i pairs = _mm256_maddubs_epi16(v, _mm256_set1_epi16(0x0110));
  return _mm_packus_epi16(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
}

template <Alphabet kAlphabet>
[[gnu::target("ssse3"), gnu::noinline]] void decode_sse(uint8_t *dst, const char *text) {
  if (no_nul_in_32(text)) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), block_sse<kAlphabet>(text));
  }
}

template <Alphabet kAlphabet>
[[gnu::target("avx2"), gnu::noinline]] void decode_avx2(uint8_t *dst, const char *text) {
  if (no_nul_in_32(text)) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), block_avx2<kAlphabet>(text));
  }
  _mm256_zeroupper();
}

// FIPS 197 5.2, one round key from the last: t is SubWord(RotWord(w3)) ^
// Rcon in every word, and word j of the next key is t ^ w0 ^ ... ^ wj, a
// prefix XOR in two shifted steps (the white paper's three shifts by one
// word make a longer chain).
[[gnu::target("aes,sse2"), gnu::always_inline]] inline __m128i expand(__m128i key, __m128i t) {
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  key = _mm_xor_si128(key, _mm_slli_si128(key, 8));
  return _mm_xor_si128(key, t);
}

template <Schedule kSchedule, int kRcon>
[[gnu::target("aes,ssse3"), gnu::always_inline]] inline __m128i next(__m128i key) {
  if constexpr (kSchedule == Schedule::kKeygenAssist) {
    return expand(key, _mm_shuffle_epi32(_mm_aeskeygenassist_si128(key, kRcon), 0xff));
  } else {
    // RotWord of word 3 in every column (where ShiftRows moves nothing),
    // then SubBytes and Rcon by AESENCLAST.
    const __m128i rotated = _mm_shuffle_epi8(
        key, _mm_setr_epi8(13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15, 12));
    return expand(key, _mm_aesenclast_si128(rotated, _mm_set1_epi32(kRcon)));
  }
}

// The eleven round keys, r0 to r10, computed before the token is read: the
// empty asm takes the last and the token's address, so that the compiler
// can neither sink the schedule below the NUL test nor start the loads
// first. Then the equivalent inverse cipher (FIPS 197 5.3.5).
#define LIMITS_ROUND_KEYS(kSchedule, key)                                     \
  const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(key)); \
  const __m128i r1 = next<kSchedule, 0x01>(r0);                               \
  const __m128i r2 = next<kSchedule, 0x02>(r1);                               \
  const __m128i r3 = next<kSchedule, 0x04>(r2);                               \
  const __m128i r4 = next<kSchedule, 0x08>(r3);                               \
  const __m128i r5 = next<kSchedule, 0x10>(r4);                               \
  const __m128i r6 = next<kSchedule, 0x20>(r5);                               \
  const __m128i r7 = next<kSchedule, 0x40>(r6);                               \
  const __m128i r8 = next<kSchedule, 0x80>(r7);                               \
  const __m128i r9 = next<kSchedule, 0x1b>(r8);                               \
  __m128i r10 = next<kSchedule, 0x36>(r9);                                    \
  asm("" : "+x"(r10), "+r"(token))

[[gnu::target("aes,sse2"), gnu::always_inline]] inline __m128i inverse(
    __m128i x, __m128i r0, __m128i r1, __m128i r2, __m128i r3, __m128i r4, __m128i r5, __m128i r6,
    __m128i r7, __m128i r8, __m128i r9, __m128i r10) {
  x = _mm_xor_si128(x, r10);
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r9));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r8));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r7));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r6));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r5));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r4));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r3));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r2));
  x = _mm_aesdec_si128(x, _mm_aesimc_si128(r1));
  return _mm_aesdeclast_si128(x, r0);
}

// Every vector register zeroed, SSE's way and AVX's.
[[gnu::target("sse2"), gnu::always_inline]] inline void zero_xmm() {
  asm volatile(
      "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\t"
      "pxor %%xmm3, %%xmm3\n\tpxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"
      "pxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\tpxor %%xmm8, %%xmm8\n\t"
      "pxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
      "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\t"
      "pxor %%xmm15, %%xmm15" ::
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
            "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

// The round keys first, so that their chain of AES instructions starts at
// once, then the NUL test, the decoding and the cipher. The round keys are
// computed before the branch on the token's length, whatever it is.
template <Schedule kSchedule>
[[gnu::target("aes,ssse3"), gnu::noinline]] void parse_sse(const char *token, const uint8_t *key,
                                                           uint8_t *dst) {
  LIMITS_ROUND_KEYS(kSchedule, key);
  if (no_nul_in_32(token)) {
    const __m128i block = block_sse<Alphabet::kModhex>(token);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst),
                     inverse(block, r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10));
  }
  zero_xmm();
}

template <Schedule kSchedule>
[[gnu::target("aes,avx2"), gnu::noinline]] void parse_avx2(const char *token, const uint8_t *key,
                                                           uint8_t *dst) {
  LIMITS_ROUND_KEYS(kSchedule, key);
  if (no_nul_in_32(token)) {
    const __m128i block = block_avx2<Alphabet::kModhex>(token);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst),
                     inverse(block, r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10));
  }
  _mm256_zeroall();
}

#undef LIMITS_ROUND_KEYS

// The general registers that may have held data, zeroed; the result kept
// in eax.
inline uint32_t zero_gprs_but(uint32_t result) {
  asm volatile(
      "xorl %%ecx, %%ecx\n\txorl %%edx, %%edx\n\txorl %%esi, %%esi\n\txorl %%edi, %%edi\n\t"
      "xorl %%r8d, %%r8d\n\txorl %%r9d, %%r9d\n\txorl %%r10d, %%r10d\n\txorl %%r11d, %%r11d"
      : "+a"(result)
      :
      : "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "cc");
  return result;
}

// The FCS-16 (register 0xFFFF, reflected 0x8408, no final complement), 8
// bytes a step: the register XORed into the next 8 bytes T, then Barrett's
// reduction of T * x^16 mod P in two carry-less products, with the
// reflected constants floor(x^80 / P) - x^64 and (P - x^16) << 1 (worked
// out by hand, checked against the library on every bench run); the last
// bytes one at a time, in shifts and XORs.
[[gnu::target("pclmul,sse4.1"), gnu::noinline]] inline uint16_t fcs16(const uint8_t *p, size_t n) {
  const __m128i k = _mm_set_epi64x(0x10810, static_cast<long long>(0xc2cd82058e2c0c88ULL));
  uint32_t reg = 0xFFFF;
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t t;
    __builtin_memcpy(&t, p, sizeof t);
    t ^= reg;
    const __m128i c = _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(t)), k, 0x00);
    const uint64_t q = t ^ (static_cast<uint64_t>(_mm_cvtsi128_si64(c)) << 1);
    const __m128i r = _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(q)), k, 0x10);
    reg = static_cast<uint32_t>(_mm_extract_epi16(r, 4));
  }
  for (; n > 0; --n, ++p) {
    reg ^= *p;
    for (int bit = 0; bit < 8; ++bit) {
      reg = (reg >> 1) ^ (0x8408U & (0U - (reg & 1U)));
    }
  }
  zero_xmm();
  return static_cast<uint16_t>(zero_gprs_but(reg));
}

}  // namespace limits

#endif

#endif  // BENCH_LIMITS_H
