// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Test helpers: reference codecs and checksum written from their
// definitions, independent of the library (plain loops over the alphabets,
// the bit-at-a-time FCS-16); AES-128 through Nettle; the token text of a
// plaintext block; and output buffers guarded by a canary byte. For tests
// and fuzz targets only; not installed.
#ifndef TARNEL_TEST_SUPPORT_H
#define TARNEL_TEST_SUPPORT_H

#include <nettle/aes.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tarnel.h"

namespace tarnel_test {

using Block = std::array<uint8_t, TARNEL_BLOCK_SIZE>;

// The README's sample (testing/sample.env): the key's text and bytes, and
// a token that it decrypts to a block that passes its checksum.
constexpr char kSampleKeyText[] = TARNEL_SAMPLE_KEY;
constexpr char kSampleToken[] = TARNEL_SAMPLE_TOKEN;
constexpr Block sample_key() {
  Block key{};
  for (size_t i = 0; i < key.size(); ++i) {
    const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    key[i] = static_cast<uint8_t>(nibble(kSampleKeyText[2 * i]) << 4 |
                                  nibble(kSampleKeyText[2 * i + 1]));
  }
  return key;
}
constexpr Block kSampleKey = sample_key();
static_assert(sizeof kSampleKeyText == 2 * TARNEL_BLOCK_SIZE + 1 &&
              sizeof kSampleToken == TARNEL_TOKEN_LENGTH + 1);

constexpr char kHexAlphabet[] = "0123456789abcdef";
constexpr char kModhexAlphabet[] = "cbdefghijklnrtuv";

// FIPS 197, Appendix C.1 (AES-128): the key, the plaintext, and the
// ciphertext 69c4e0d86a7b0430d8cdb78070b4c55a, as bytes and in ModHex.
constexpr Block kFipsKey = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                            0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
constexpr Block kFipsPlain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
constexpr Block kFipsCipher = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                               0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
constexpr char kFipsToken[] = "hkrfuctjhlincfectjrtnijcicnfrggl";

// The value of c in a lower-case alphabet, either case, or 0 when c is not
// in it.
inline unsigned reference_nibble(const char *alphabet, char c) {
  const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (unsigned value = 0; value < 16; ++value) {
    if (c != '\0' && alphabet[value] == lower) {
      return value;
    }
  }
  return 0;
}

// n bytes from the first 2n characters of text, high nibble first; the
// first NUL and all after it read as 0.
inline std::vector<uint8_t> reference_decode(const char *alphabet, const char *text, size_t n) {
  std::vector<uint8_t> out(n, 0);
  bool ended = false;
  for (size_t i = 0; i < 2 * n; ++i) {
    ended = ended || text[i] == '\0';
    if (ended) {
      break;
    }
    out[i / 2] |= static_cast<uint8_t>(reference_nibble(alphabet, text[i]) << (i % 2 == 0 ? 4 : 0));
  }
  return out;
}

inline std::string reference_modhex(const uint8_t *bytes, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    text += kModhexAlphabet[bytes[i] >> 4];
    text += kModhexAlphabet[bytes[i] & 0x0F];
  }
  return text;
}

inline std::string hex(const Block &bytes) {
  std::string text;
  for (uint8_t b : bytes) {
    text += kHexAlphabet[b >> 4];
    text += kHexAlphabet[b & 0x0F];
  }
  return text;
}

// Bit-at-a-time FCS-16 straight from RFC 1662's description: register
// 0xFFFF, each bit least significant first, reflected polynomial 0x8408.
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

// Writes into bytes 14 and 15 the complemented FCS-16 of bytes 0 to 13, low
// byte first, as RFC 1662 appends an FCS to a frame.
inline Block with_crc(Block block) {
  const unsigned fcs = ~fcs16_bitwise(block.data(), TARNEL_BLOCK_SIZE - 2) & 0xFFFFU;
  block[14] = static_cast<uint8_t>(fcs & 0xFF);
  block[15] = static_cast<uint8_t>(fcs >> 8);
  return block;
}

inline Block encrypt(const Block &key, const Block &plain) {
  aes128_ctx ctx;
  aes128_set_encrypt_key(&ctx, key.data());
  Block cipher{};
  aes128_encrypt(&ctx, TARNEL_BLOCK_SIZE, cipher.data(), plain.data());
  return cipher;
}

inline Block decrypt(const uint8_t *key, const uint8_t *cipher) {
  aes128_ctx ctx;
  aes128_set_decrypt_key(&ctx, key);
  Block plain{};
  aes128_decrypt(&ctx, TARNEL_BLOCK_SIZE, plain.data(), cipher);
  return plain;
}

// Pairs of a key and a block: the AESAVS VarKey and VarTxt patterns (every
// key with one bit set, the block zero, and every block with one bit set,
// the key zero), then rounds pairs that fill every byte.
inline std::vector<std::pair<Block, Block>> nettle_cases(unsigned rounds) {
  std::vector<std::pair<Block, Block>> cases;
  for (size_t bit = 0; bit < size_t{8} * TARNEL_BLOCK_SIZE; ++bit) {
    Block one{};
    one[bit / 8] = static_cast<uint8_t>(0x80U >> (bit % 8));
    cases.emplace_back(one, Block{});
    cases.emplace_back(Block{}, one);
  }
  for (size_t round = 0; round < rounds; ++round) {
    Block key{};
    Block plain{};
    for (size_t i = 0; i < key.size(); ++i) {
      key[i] = static_cast<uint8_t>(round * 131 + i * 17 + (round >> 3));
      plain[i] = static_cast<uint8_t>(round * 7 + i * 59 + 1);
    }
    cases.emplace_back(key, plain);
  }
  return cases;
}

// The block that token decrypts to under key: the reference ModHex decoder,
// then Nettle.
inline Block decrypt_token(const char *token, const uint8_t *key) {
  const std::vector<uint8_t> cipher = reference_decode(kModhexAlphabet, token, TARNEL_BLOCK_SIZE);
  return decrypt(key, cipher.data());
}

// The token text that decrypts to plain under key.
inline std::string make_token(const Block &key, const Block &plain) {
  const Block cipher = encrypt(key, plain);
  return reference_modhex(cipher.data(), cipher.size());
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

// The bytes of v, at an address that is not NULL even when v is empty: no
// pointer given to the library may be NULL.
inline const uint8_t *bytes_of(const std::vector<uint8_t> &v) {
  static const uint8_t kNothing = 0;
  return v.empty() ? &kNothing : v.data();
}

// Encodes n bytes into a buffer one character longer than 2n + 1, and
// reports in *guard_ok whether the NUL is in place and the last character
// left alone.
inline std::string encode_guarded(const uint8_t *bytes, size_t n, bool *guard_ok) {
  std::string out(2 * n + 2, '#');
  static const uint8_t kNothing = 0;  // as in bytes_of
  tarnel_modhex_encode(out.data(), n == 0 ? &kNothing : bytes, n);
  *guard_ok = out[2 * n] == '\0' && out[2 * n + 1] == '#';
  out.resize(2 * n);
  return out;
}

}  // namespace tarnel_test

#endif  // TARNEL_TEST_SUPPORT_H
