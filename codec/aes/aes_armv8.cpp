// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// AES-128 decryption of one block with the ARMv8 Cryptography Extensions:
// the FIPS 197 key expansion (5.2), its SubWord from AESE under a zero key,
// then the equivalent inverse cipher (5.3.5) with AESD and AESIMC. The
// instructions take no time and no address from their data, and the round
// keys and the block live in the 32 vector registers only: nothing secret
// is written to memory.
#include "aes.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#define TARNEL_ARMV8 [[gnu::target("+crypto"), gnu::always_inline]] inline

namespace tarnel {
namespace {

// One step of the AES-128 key expansion (Nk = 4), from round key i - 1 to
// round key i, as on x86: AESE of w[4i - 1] in all four columns under a
// zero key is SubWord in every column (ShiftRows moves nothing there), and
// turning each 32-bit lane by a byte is RotWord.
TARNEL_ARMV8 uint8x16_t next_round_key(uint8x16_t key, uint32_t rcon) {
  const uint32x4_t last = vdupq_laneq_u32(vreinterpretq_u32_u8(key), 3);
  const uint32x4_t sub = vreinterpretq_u32_u8(vaeseq_u8(vreinterpretq_u8_u32(last), vdupq_n_u8(0)));
  const uint32x4_t word =
      veorq_u32(vorrq_u32(vshrq_n_u32(sub, 8), vshlq_n_u32(sub, 24)), vdupq_n_u32(rcon));
  const uint8x16_t zero = vdupq_n_u8(0);
  key = veorq_u8(key, vextq_u8(zero, key, 12));
  key = veorq_u8(key, vextq_u8(zero, key, 8));
  return veorq_u8(key, vreinterpretq_u8_u32(word));
}

// One middle round of the equivalent inverse cipher: AddRoundKey,
// InvShiftRows and InvSubBytes (AESD), then InvMixColumns (AESIMC).
TARNEL_ARMV8 uint8x16_t inverse_round(uint8x16_t x, uint8x16_t key) {
  return vaesimcq_u8(vaesdq_u8(x, key));
}

}  // namespace

[[gnu::target("+crypto")]] void armv8_decrypt(uint8_t *out, const uint8_t *in, const uint8_t *key) {
  const uint8x16_t k0 = vld1q_u8(key);
  const uint8x16_t k1 = next_round_key(k0, 0x01);
  const uint8x16_t k2 = next_round_key(k1, 0x02);
  const uint8x16_t k3 = next_round_key(k2, 0x04);
  const uint8x16_t k4 = next_round_key(k3, 0x08);
  const uint8x16_t k5 = next_round_key(k4, 0x10);
  const uint8x16_t k6 = next_round_key(k5, 0x20);
  const uint8x16_t k7 = next_round_key(k6, 0x40);
  const uint8x16_t k8 = next_round_key(k7, 0x80);
  const uint8x16_t k9 = next_round_key(k8, 0x1B);
  const uint8x16_t k10 = next_round_key(k9, 0x36);

  uint8x16_t x = inverse_round(vld1q_u8(in), k10);
  x = inverse_round(x, vaesimcq_u8(k9));
  x = inverse_round(x, vaesimcq_u8(k8));
  x = inverse_round(x, vaesimcq_u8(k7));
  x = inverse_round(x, vaesimcq_u8(k6));
  x = inverse_round(x, vaesimcq_u8(k5));
  x = inverse_round(x, vaesimcq_u8(k4));
  x = inverse_round(x, vaesimcq_u8(k3));
  x = inverse_round(x, vaesimcq_u8(k2));
  x = veorq_u8(vaesdq_u8(x, vaesimcq_u8(k1)), k0);
  vst1q_u8(out, x);
}

}  // namespace tarnel

#else

namespace tarnel {

// Never chosen: its row needs what no CPU of this target has.
void armv8_decrypt(uint8_t *, const uint8_t *, const uint8_t *) { __builtin_trap(); }

}  // namespace tarnel

#endif
