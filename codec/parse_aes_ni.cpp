// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_parse on x86-64 with AES-NI as one piece of work: the eleven
// round keys first, so that their long chain of AES instructions starts
// at once; then the test for a NUL in the token, and its decoding in the
// vector registers that the round keys leave free (five of sixteen), while
// the schedule is still in flight; then the decryption, and the clearing.
// Nothing secret is written to memory: the check_no_spills test reads the
// disassembly, and the residue test the stack.
#include "parse_paths.h"

#if defined(__x86_64__)

#include "aes_ni.h"
#include "decode.h"
#include "decode_avx2.h"
#include "decode_ssse3.h"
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
  parse_with(ParsePath::kAesNi, token, key, dst);
}

template <Schedule kSchedule, int kRcon>
[[gnu::target("aes,ssse3"), gnu::always_inline]] inline __m128i next(__m128i key) {
  return aes_ni::next_round_key<kSchedule, kRcon>(key);
}

// Each path holds the first round keys (three, or six) with an asm that
// claims to read and change them in their registers, and the token's
// address: the compiler computes those keys before the token is read and
// cannot move the token's loads into their chain. A second asm holds them
// with the decoded block, so that the other round keys are computed after
// the decoding, in the registers that the decoder gives back. The
// decoder runs while as many round keys are held as leave it the registers
// it needs: the SSSE3 one works on two halves with its constants in
// registers, the AVX2 one on a single vector. The one branch on the token
// is the NUL test: its length, which is public.
template <Schedule kSchedule>
[[gnu::target("aes,ssse3")]] void parse_ssse3(const char *token, const uint8_t *key, uint8_t *dst) {
  __m128i k0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(key));
  __m128i k1 = next<kSchedule, 0x01>(k0);
  __m128i k2 = next<kSchedule, 0x02>(k1);
  asm volatile("" : "+x"(k0), "+x"(k1), "+x"(k2), "+r"(token));
  if (!none_is_nul<kTokenLength>(token, 0)) {
    parse_short(token, key, dst);
    return;
  }
  __m128i block = ssse3::decode_block<vector::Modhex>(token);
  asm volatile("" : "+x"(k0), "+x"(k1), "+x"(k2), "+x"(block));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(dst),
                   aes_ni::decrypt_from<kSchedule>(block, k2, k0, k1));
  clear_registers();
}

template <Schedule kSchedule>
[[gnu::target("aes,avx2")]] void parse_avx2(const char *token, const uint8_t *key, uint8_t *dst) {
  __m128i k0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(key));
  __m128i k1 = next<kSchedule, 0x01>(k0);
  __m128i k2 = next<kSchedule, 0x02>(k1);
  __m128i k3 = next<kSchedule, 0x04>(k2);
  __m128i k4 = next<kSchedule, 0x08>(k3);
  __m128i k5 = next<kSchedule, 0x10>(k4);
  asm volatile("" : "+x"(k0), "+x"(k1), "+x"(k2), "+x"(k3), "+x"(k4), "+x"(k5), "+r"(token));
  if (!none_is_nul<kTokenLength>(token, 0)) {
    parse_short(token, key, dst);
    return;
  }
  __m128i block = avx2::decode_modhex_block(token);
  asm volatile("" : "+x"(k0), "+x"(k1), "+x"(k2), "+x"(k3), "+x"(k4), "+x"(k5), "+x"(block));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(dst),
                   aes_ni::decrypt_from<kSchedule>(block, k5, k0, k1, k2, k3, k4));
  clear_registers_avx();
}

}  // namespace

void parse_ssse3_assist(const char *token, const uint8_t *key, uint8_t *dst) {
  parse_ssse3<Schedule::kKeygenAssist>(token, key, dst);
}
void parse_ssse3_enclast(const char *token, const uint8_t *key, uint8_t *dst) {
  parse_ssse3<Schedule::kEnclast>(token, key, dst);
}
void parse_avx2_assist(const char *token, const uint8_t *key, uint8_t *dst) {
  parse_avx2<Schedule::kKeygenAssist>(token, key, dst);
}
void parse_avx2_enclast(const char *token, const uint8_t *key, uint8_t *dst) {
  parse_avx2<Schedule::kEnclast>(token, key, dst);
}

}  // namespace tarnel

#else

namespace tarnel {

// Never chosen: parse_path_available says no on other CPUs.
void parse_ssse3_assist(const char *, const uint8_t *, uint8_t *) { __builtin_trap(); }
void parse_ssse3_enclast(const char *, const uint8_t *, uint8_t *) { __builtin_trap(); }
void parse_avx2_assist(const char *, const uint8_t *, uint8_t *) { __builtin_trap(); }
void parse_avx2_enclast(const char *, const uint8_t *, uint8_t *) { __builtin_trap(); }

}  // namespace tarnel

#endif
