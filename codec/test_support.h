// Test helpers: the token text of a plaintext block (the inverse of
// tarnel_parse, from Nettle's AES-128 encryption and the library's ModHex
// encoder), reference computations to check the library against, and
// decoding into a buffer guarded by a canary byte. For tests and fuzz
// targets only; not installed.
#ifndef TARNEL_TEST_SUPPORT_H
#define TARNEL_TEST_SUPPORT_H

#include <nettle/aes.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tarnel.h"

namespace tarnel_test {

using Block = std::array<uint8_t, TARNEL_BLOCK_SIZE>;

// Writes into bytes 14 and 15 the complemented FCS-16 of bytes 0 to 13, low
// byte first, as RFC 1662 appends an FCS to a frame.
inline Block with_crc(Block block) {
  const uint16_t fcs = ~tarnel_crc16(block.data(), TARNEL_BLOCK_SIZE - 2) & 0xFFFFU;
  block[14] = static_cast<uint8_t>(fcs & 0xFF);
  block[15] = static_cast<uint8_t>(fcs >> 8);
  return block;
}

// Bit-at-a-time FCS-16 straight from RFC 1662's description, to check the
// library's table-driven one against.
inline uint16_t fcs16_bitwise(const uint8_t *data, size_t n) {
  unsigned reg = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    reg ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      reg = (reg & 1U) != 0 ? (reg >> 1) ^ 0x8408U : reg >> 1;
    }
  }
  return static_cast<uint16_t>(reg);
}

// The block that token decrypts to under key, through Nettle directly once
// the ModHex text is decoded.
inline void decrypt_reference(uint8_t (&plain)[TARNEL_BLOCK_SIZE], const char *token,
                              const uint8_t *key) {
  uint8_t cipher[TARNEL_BLOCK_SIZE];
  tarnel_modhex_decode(cipher, token, TARNEL_BLOCK_SIZE);
  aes128_ctx ctx;
  aes128_set_decrypt_key(&ctx, key);
  aes128_decrypt(&ctx, TARNEL_BLOCK_SIZE, plain, cipher);
}

inline Block encrypt(const Block &key, const Block &plain) {
  aes128_ctx ctx;
  aes128_set_encrypt_key(&ctx, key.data());
  Block cipher{};
  aes128_encrypt(&ctx, TARNEL_BLOCK_SIZE, cipher.data(), plain.data());
  return cipher;
}

inline std::string modhex(const uint8_t *bytes, size_t n) {
  std::string text(2 * n + 1, '\0');
  tarnel_modhex_encode(text.data(), bytes, n);
  text.pop_back();
  return text;
}

inline std::string hex(const Block &bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

constexpr uint8_t kCanary = 0xA5;

using Decoder = void (*)(uint8_t *, const char *, size_t);

// Decodes n bytes of text into a buffer one byte longer, and reports in
// *canary_ok whether the byte after the n was left alone.
inline std::vector<uint8_t> decode_guarded(Decoder decoder, const char *text, size_t n,
                                           bool *canary_ok) {
  std::vector<uint8_t> out(n + 1, kCanary);
  decoder(out.data(), text, n);
  *canary_ok = out[n] == kCanary;
  out.pop_back();
  return out;
}

// The token text that decrypts to plain under key.
inline std::string make_token(const Block &key, const Block &plain) {
  const Block cipher = encrypt(key, plain);
  return modhex(cipher.data(), cipher.size());
}

}  // namespace tarnel_test

#endif  // TARNEL_TEST_SUPPORT_H
