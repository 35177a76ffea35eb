// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_parse on x86-64 with AES-NI as one piece of work: the eleven
// round keys first, so that their long chain of AES instructions starts
// at once; then the test for a NUL in the token, and its decoding in the
// vector registers that the round keys leave free (five of sixteen), while
// the schedule is still in flight; then the decryption, and the clearing.
// Nothing secret is written to memory: a spilled round key would stay in
// the caller's stack after the call.
#include "parse_paths.h"

#if defined(__x86_64__)

#include "aes_ni.h"
#include "decode.h"
#include "decode_blocks.h"
#include "wipe.h"

namespace tarnel {
namespace {

using aes_ni::Schedule;

constexpr size_t kTokenLength = 32;

// A token with a NUL among its 32 characters: decoded as tarnel_modhex_decode
// does it, then decrypted by the AES-NI backend. The round keys above are
// dead on this path: the call clobbers, and the backend clears, every
// vector register.
[[gnu::noinline]] void parse_short(const char *token, const uint8_t *key, uint8_t *dst) {
  parse_decoded<AesBackend::kAesNi>(token, key, dst);
}

}  // namespace

// Each path computes round keys first and holds them with an asm that
// claims to read and change them in their registers, then the token's
// address with another, which stays after it (volatile asms keep their
// order): the compiler computes the keys there, before the token is read,
// and can neither sink the schedule below the NUL test nor move the
// token's loads into it. The decoders keep their constants in memory.
// The one branch on the token is the NUL test: its length, which is
// public.
//
// SSE's two-operand instructions need a copy for each compare: the SSSE3
// decoder takes eight registers, more than the eleven round keys leave, so
// it runs while three are held, and the other eight are computed after
// it, in the registers it gives back (a second asm holds the three with
// the block).
template <Schedule kSchedule>
TARNEL_HOLDS_ROUND_KEYS("aes,ssse3")
void parse_ssse3(const char *token, const uint8_t *key, uint8_t *dst) {
  aes_ni::RoundKeys r = aes_ni::first_round_keys<kSchedule>(key);
  asm volatile("" : "+x"(r.k0), "+x"(r.k1), "+x"(r.k2), "+r"(token));
  if (!none_is_nul<kTokenLength>(token, 0)) {
    parse_short(token, key, dst);
    return;
  }
  __m128i block = blocks::decode_ssse3<blocks::Modhex>(token);
  asm volatile("" : "+x"(r.k0), "+x"(r.k1), "+x"(r.k2), "+x"(block));
  r = aes_ni::last_round_keys<kSchedule>(r);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), aes_ni::decrypt(block, r));
  clear_registers();
}

// AVX2's three-operand instructions need no copies: its decoder fits in
// the five registers beside all eleven round keys.
template <Schedule kSchedule>
TARNEL_HOLDS_ROUND_KEYS("aes,avx2")
void parse_avx2(const char *token, const uint8_t *key, uint8_t *dst) {
  const aes_ni::RoundKeys r = aes_ni::held(aes_ni::round_keys<kSchedule>(key));
  asm volatile("" : "+r"(token));
  if (!none_is_nul<kTokenLength>(token, 0)) {
    parse_short(token, key, dst);
    return;
  }
  const __m128i block = blocks::decode_avx2<blocks::Modhex>(token);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), aes_ni::decrypt(block, r));
  clear_registers<kAfterAvx>();
}

}  // namespace tarnel

#else

namespace tarnel {

// Never run: their rows need what no CPU of this target has.
template <aes_ni::Schedule kSchedule>
void parse_ssse3(const char *, const uint8_t *, uint8_t *) {
  __builtin_trap();
}
template <aes_ni::Schedule kSchedule>
void parse_avx2(const char *, const uint8_t *, uint8_t *) {
  __builtin_trap();
}
}  // namespace tarnel

#endif

namespace tarnel {

template void parse_ssse3<aes_ni::Schedule::kKeygenAssist>(const char *, const uint8_t *,
                                                           uint8_t *);
template void parse_ssse3<aes_ni::Schedule::kEnclast>(const char *, const uint8_t *, uint8_t *);
template void parse_avx2<aes_ni::Schedule::kKeygenAssist>(const char *, const uint8_t *, uint8_t *);
template void parse_avx2<aes_ni::Schedule::kEnclast>(const char *, const uint8_t *, uint8_t *);

}  // namespace tarnel
