// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Fuzzes the six codec operations on arbitrary bytes, with checks that can
// fail: nothing written past the output, the decoders give the reference
// decoders' bytes and ignore case, ModHex encoding round-trips, tarnel_parse
// and every AES backend and parse path this CPU can run (through the
// library's internal seams, as every decoder path is) agree with Nettle, tarnel_crc16 with the
// bitwise definition, tarnel_verify with a verdict worked out apart.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "aes.h"
#include "backends.h"
#include "fuzzer.h"
#include "parse_paths.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

using tarnel_test::kCanary;

void require(bool ok) {
  if (!ok) {
    std::abort();
  }
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Decodes text (any bytes, NUL-terminated) into n bytes, some beyond what
// text holds, checks the canary and the reference decoder's bytes, and
// checks that case does not matter.
void check_decoder(tarnel_test::Decoder decode, const char *alphabet, const std::vector<char> &text,
                   size_t n) {
  bool canary_ok = false;
  const std::vector<uint8_t> out = tarnel_test::decode_guarded(decode, text.data(), n, &canary_ok);
  require(canary_ok && out == tarnel_test::reference_decode(alphabet, text.data(), n));

  std::vector<char> lower(text);
  for (char &c : lower) {
    c = ascii_lower(c);
  }
  const std::vector<uint8_t> out_lower =
      tarnel_test::decode_guarded(decode, lower.data(), n, &canary_ok);
  require(canary_ok && out_lower == out);
}

}  // namespace

// A device's record cut from the input: its key, 16 bytes the fuzzer
// makes a block of, its uid, its last counter.
constexpr size_t kUidAt = size_t{2} * TARNEL_KEY_SIZE;
constexpr size_t kRecordSize = kUidAt + TARNEL_UID_SIZE + 4;

namespace {

// tarnel_verify and each of its paths on token against the record at
// data, checked against the verdict worked out here from Nettle and RFC
// 1662's bitwise CRC.
void check_verify(const char *token, const uint8_t *data) {
  const uint8_t *key = data;
  const uint8_t *uid = data + kUidAt;
  uint32_t last = 0;
  std::memcpy(&last, uid + TARNEL_UID_SIZE, sizeof last);
  if ((data[1] & 1U) != 0) {  // half of them a counter and session use, as a service keeps
    last &= 0x7FFFFFU;
  }
  bool well_formed = std::strlen(token) == TARNEL_TOKEN_LENGTH;
  for (size_t i = 0; well_formed && i < TARNEL_TOKEN_LENGTH; ++i) {
    well_formed = std::strchr("cbdefghijklnrtuvCBDEFGHIJKLNRTUV", token[i]) != nullptr;
  }
  int want = TARNEL_MALFORMED;
  uint32_t want_seen = 0;
  if (well_formed) {
    const tarnel_test::Block block = tarnel_test::decrypt_token(token, key);
    const uint32_t now = ((block[6] | block[7] << 8) & 0x7FFFU) << 8 | block[11];
    if (tarnel_test::fcs16_bitwise(block.data(), block.size()) != TARNEL_CRC16_GOOD) {
      want = TARNEL_BAD_CHECKSUM;
    } else if (std::memcmp(block.data(), uid, TARNEL_UID_SIZE) != 0) {
      want = TARNEL_WRONG_UID;
    } else if (now <= last) {
      want = TARNEL_REPLAYED;
    } else {
      want = TARNEL_ACCEPTED;
      want_seen = now;
    }
  }
  for (const auto &v : tarnel_test::kVerify) {
    if (v.runs_here()) {
      uint32_t seen[2] = {0xDEADBEEF, kCanary};
      require(v.call(token, key, uid, last, seen) == want);
      require(seen[0] == want_seen && seen[1] == kCanary);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The input as a NUL-terminated text; an inner NUL ends it early.
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  const size_t n = size == 0 ? 0 : data[0] % (size / 2 + 3);
  for (const auto &d : tarnel_test::kDecoders) {
    if (d.runs_here()) {
      check_decoder(d.call, d.alphabet, text, n);
    }
  }

  // Encoding: exactly 2n + 1 characters, decoding back to the input.
  std::vector<char> encoded(2 * size + 2, '#');
  tarnel_modhex_encode(encoded.data(), data, size);
  require(encoded[2 * size] == '\0' && encoded[2 * size + 1] == '#');
  require(std::strlen(encoded.data()) == 2 * size);
  std::vector<uint8_t> decoded(size + 1, kCanary);
  tarnel_modhex_decode(decoded.data(), encoded.data(), size);
  require(decoded[size] == kCanary);
  require(std::memcmp(decoded.data(), data, size) == 0);

  // Parsing: a 32-character token and a 16-byte key cut from the input.
  if (size >= TARNEL_TOKEN_LENGTH + TARNEL_KEY_SIZE) {
    char token[TARNEL_TOKEN_LENGTH + 1];
    std::memcpy(token, data, TARNEL_TOKEN_LENGTH);
    token[TARNEL_TOKEN_LENGTH] = '\0';
    const uint8_t *key = data + TARNEL_TOKEN_LENGTH;
    uint8_t plain[TARNEL_BLOCK_SIZE + 1];
    const tarnel_test::Block expected = tarnel_test::decrypt_token(token, key);

    const std::vector<uint8_t> cipher =
        tarnel_test::reference_decode(tarnel_test::kModhexAlphabet, token, TARNEL_BLOCK_SIZE);
    for (const auto &b : tarnel_test::kBackends) {
      if (b.runs_here()) {
        plain[TARNEL_BLOCK_SIZE] = kCanary;
        b.call(plain, cipher.data(), key);
        require(plain[TARNEL_BLOCK_SIZE] == kCanary);
        require(std::memcmp(plain, expected.data(), TARNEL_BLOCK_SIZE) == 0);
      }
    }
    for (const auto &p : tarnel_test::kParse) {
      if (p.runs_here()) {
        plain[TARNEL_BLOCK_SIZE] = kCanary;
        p.call(token, key, plain);
        require(plain[TARNEL_BLOCK_SIZE] == kCanary);
        require(std::memcmp(plain, expected.data(), TARNEL_BLOCK_SIZE) == 0);
      }
    }
  }

  // The checksum, public and on each path, against the bitwise definition.
  const uint16_t fcs = tarnel_test::fcs16_bitwise(data, size);
  for (const auto &c : tarnel_test::kCrc16) {
    if (c.runs_here()) {
      require(c.call(data, size) == fcs);
    }
  }

  // Verifying: the input's bytes as a text, then as ModHex letters of
  // either case, then as a block made into a token under a key from the
  // input, with a uid and a last counter from it too.
  if (size >= kRecordSize) {
    check_verify(text.data(), data);
    char letters[TARNEL_TOKEN_LENGTH + 1];
    for (size_t i = 0; i < TARNEL_TOKEN_LENGTH; ++i) {
      letters[i] = "cbdefghijklnrtuvCBDEFGHIJKLNRTUV"[data[i] % 32];
    }
    letters[TARNEL_TOKEN_LENGTH] = '\0';
    check_verify(letters, data);
    tarnel_test::Block plain{};
    std::memcpy(plain.data(), data + TARNEL_KEY_SIZE, TARNEL_BLOCK_SIZE);
    if ((data[0] & 1U) != 0) {  // half of them with the record's uid
      std::memcpy(plain.data(), data + kUidAt, TARNEL_UID_SIZE);
    }
    tarnel_test::Block key{};
    std::memcpy(key.data(), data, TARNEL_KEY_SIZE);
    const std::string made = tarnel_test::make_token(key, tarnel_test::with_crc(plain));
    check_verify(made.c_str(), data);
  }
  return 0;
}
