// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// The peers the library is timed beside: Nettle's AES, RFC 1662's table
// CRC, and a token's whole check as a caller of Nettle or OpenSSL would
// write it.
#ifndef TARNEL_BENCH_PEERS_H
#define TARNEL_BENCH_PEERS_H

#include <nettle/aes.h>
#if defined(TARNEL_BENCH_OPENSSL)
#include <openssl/evp.h>
#endif

#include <cstddef>
#include <cstdint>

#include "inputs.h"
#include "tarnel.h"

namespace bench {

// RFC 1662's table-driven FCS-16 (its fcstab, built here): what most
// callers write, and not constant time, as each index is a data byte.
struct FcsTable {
  uint16_t entry[256];
};
inline FcsTable make_fcs_table() {
  FcsTable t{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned v = b;
    for (int bit = 0; bit < 8; ++bit) {
      v = (v & 1U) != 0 ? (v >> 1) ^ 0x8408U : v >> 1;
    }
    t.entry[b] = static_cast<uint16_t>(v);
  }
  return t;
}
inline const FcsTable g_fcs = make_fcs_table();
inline uint16_t table_fcs16(const uint8_t *p, size_t n) {
  unsigned fcs = 0xFFFF;
  while (n-- > 0) {
    fcs = (fcs >> 8) ^ g_fcs.entry[(fcs ^ *p++) & 0xFFU];
  }
  return static_cast<uint16_t>(fcs);
}

// Nettle's decryption of one block, its key schedule included.
inline void nettle(const Inputs &in) {
  aes128_ctx ctx;
  aes128_set_decrypt_key(&ctx, in.key);
  aes128_decrypt(&ctx, TARNEL_BLOCK_SIZE, g_out, in.cipher);
}
inline void table_crc16(const Inputs &in) {
  g_out[0] = static_cast<uint8_t>(table_fcs16(in.cipher, TARNEL_BLOCK_SIZE));
}
inline void table_crc16_long(const Inputs &in) {
  g_out[0] = static_cast<uint8_t>(table_fcs16(in.bulk, kLong));
}

// A token's whole check as a caller of Nettle or OpenSSL writes it, with
// the table CRC.
// The uid's and the counter's checks a caller writes, folded.
inline uint8_t fold_record(const uint8_t *block, uint16_t fcs) {
  unsigned bad = fcs ^ TARNEL_CRC16_GOOD;
  for (size_t i = 0; i < TARNEL_UID_SIZE; ++i) {
    bad |= block[TARNEL_UID_OFFSET + i] ^ kUid[i];
  }
  const uint32_t seen =
      ((block[TARNEL_COUNTER_OFFSET] | block[TARNEL_COUNTER_OFFSET + 1] << 8) & 0x7FFFU) << 8 |
      block[TARNEL_SESSION_USE_OFFSET];
  bad |= ~(kLast - seen) >> 31;
  return static_cast<uint8_t>(bad);
}
inline void nettle_validate(const Inputs &in) {
  aes128_ctx ctx;
  aes128_set_decrypt_key(&ctx, in.key);
  aes128_decrypt(&ctx, TARNEL_BLOCK_SIZE, g_out, in.cipher);
  g_out[0] = fold_record(g_out, table_fcs16(g_out, TARNEL_BLOCK_SIZE));
}
#if defined(TARNEL_BENCH_OPENSSL)
inline EVP_CIPHER_CTX *g_evp = EVP_CIPHER_CTX_new();
inline void openssl_validate(const Inputs &in) {
  int written = 0;
  EVP_DecryptInit_ex(g_evp, EVP_aes_128_ecb(), nullptr, in.key, nullptr);
  EVP_CIPHER_CTX_set_padding(g_evp, 0);
  EVP_DecryptUpdate(g_evp, g_out, &written, in.cipher, TARNEL_BLOCK_SIZE);
  g_out[0] = fold_record(g_out, table_fcs16(g_out, TARNEL_BLOCK_SIZE));
}
constexpr bool kOpenssl = true;
#else
inline void openssl_validate(const Inputs &) {}
constexpr bool kOpenssl = false;
#endif

}  // namespace bench

#endif  // TARNEL_BENCH_PEERS_H
