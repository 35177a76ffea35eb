// Independent reference computations for the fuzz targets' checks: the
// bit-at-a-time FCS-16 of RFC 1662, and token decryption through Nettle
// directly.
#ifndef FUZZ_REFERENCE_H
#define FUZZ_REFERENCE_H

#include <nettle/aes.h>

#include <cstddef>
#include <cstdint>

#include "tarnel.h"

namespace fuzz_reference {

inline uint16_t fcs16(const uint8_t *data, size_t n) {
  unsigned reg = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    reg ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      reg = (reg & 1U) != 0 ? (reg >> 1) ^ 0x8408U : reg >> 1;
    }
  }
  return static_cast<uint16_t>(reg);
}

// The decrypted block of token under key, by Nettle alone once decoded.
inline void decrypt(uint8_t (&plain)[TARNEL_BLOCK_SIZE], const char *token, const uint8_t *key) {
  uint8_t cipher[TARNEL_BLOCK_SIZE];
  tarnel_modhex_decode(cipher, token, TARNEL_BLOCK_SIZE);
  aes128_ctx ctx;
  aes128_set_decrypt_key(&ctx, key);
  aes128_decrypt(&ctx, TARNEL_BLOCK_SIZE, plain, cipher);
}

}  // namespace fuzz_reference

#endif  // FUZZ_REFERENCE_H
