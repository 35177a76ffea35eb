// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// AES-128 decryption of one block on any CPU: BearSSL's bitsliced aes_ct64,
// constant-time by construction, as the CBC decryption of that block under
// a zero IV (P = D(C) XOR 0).
#include <bearssl_block.h>

#include <cstring>

#include "aes.h"

namespace tarnel {

// aes_ct64 decrypts four blocks at once, in the 64-bit lanes of its
// bitsliced state. Three zero blocks after the token's keep all four lanes
// defined, at no cost: the work is the same for one block or four. What
// this frame and BearSSL's leave on the stack, the caller burns.
void portable_decrypt(uint8_t *out, const uint8_t *in, const uint8_t *key) {
  constexpr size_t kLanes = 4;
  br_aes_ct64_cbcdec_keys ctx;
  br_aes_ct64_cbcdec_init(&ctx, key, kKeySize);
  unsigned char blocks[kLanes * kBlockSize] = {};
  std::memcpy(blocks, in, kBlockSize);
  unsigned char iv[kBlockSize] = {};
  br_aes_ct64_cbcdec_run(&ctx, iv, blocks, sizeof blocks);
  std::memcpy(out, blocks, kBlockSize);
}

}  // namespace tarnel
