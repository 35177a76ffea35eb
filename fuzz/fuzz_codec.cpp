// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Fuzzes the six codec operations on arbitrary bytes, each public function
// and every row of every table that this CPU runs (through the library's
// internal seams, backends.h), with checks that can fail: nothing written
// past the output, the decoders give the reference decoders' bytes and
// ignore case, ModHex encoding round-trips, the backends and the parse
// paths agree with Nettle, the checksum's with the bitwise definition,
// tarnel_verify's with a verdict worked out apart.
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

// A row of tarnel_verify's (the public function or a path) on token
// against the record at data, checked against the verdict worked out here
// from Nettle and RFC 1662's bitwise CRC.
void check_verify(tarnel::VerifyFunction verify, const char *token, const uint8_t *data) {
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
  uint32_t seen[2] = {0xDEADBEEF, kCanary};
  require(verify(token, key, uid, last, seen) == want);
  require(seen[0] == want_seen && seen[1] == kCanary);
}

using tarnel_test::Rows;

// Each row that this CPU runs.
template <typename Function, typename Body>
void each_here(const Rows<Function> &rows, Body body) {
  for (const auto &row : rows) {
    if (row.runs_here()) {
      body(row.call);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The input as a NUL-terminated text; an inner NUL ends it early.
  std::vector<char> text(data, data + size);
  text.push_back('\0');

  // A 32-character token and a 16-byte key cut from the input, for the
  // backends and the parse paths.
  const bool keyed = size >= TARNEL_TOKEN_LENGTH + TARNEL_KEY_SIZE;
  char token[TARNEL_TOKEN_LENGTH + 1] = {};
  std::memcpy(token, data, keyed ? TARNEL_TOKEN_LENGTH : 0);
  const uint8_t *key = data + TARNEL_TOKEN_LENGTH;
  const tarnel_test::Block expected =
      keyed ? tarnel_test::decrypt_token(token, key) : tarnel_test::Block{};
  uint8_t plain[TARNEL_BLOCK_SIZE + 1];
  const auto check_plain = [&](auto decrypt) {
    plain[TARNEL_BLOCK_SIZE] = kCanary;
    decrypt();
    require(plain[TARNEL_BLOCK_SIZE] == kCanary);
    require(std::memcmp(plain, expected.data(), TARNEL_BLOCK_SIZE) == 0);
  };

  // Every row of every table, each with its own checks.
  tarnel_test::for_each_table(tarnel_test::Overloaded{
      [&](const Rows<tarnel::BlockFunction> &backends) {
        if (!keyed) {
          return;
        }
        const std::vector<uint8_t> cipher =
            tarnel_test::reference_decode(tarnel_test::kModhexAlphabet, token, TARNEL_BLOCK_SIZE);
        each_here(backends, [&](tarnel::BlockFunction decrypt) {
          check_plain([&] { decrypt(plain, cipher.data(), key); });
        });
      },
      [&](const Rows<tarnel::ParseFunction> &parses) {
        if (keyed) {
          each_here(parses, [&](tarnel::ParseFunction parse) {
            check_plain([&] { parse(token, key, plain); });
          });
        }
      },
      [&](const Rows<tarnel_test::Decoder> &decoders) {
        const size_t n = size == 0 ? 0 : data[0] % (size / 2 + 3);
        for (const auto &d : decoders) {
          if (d.runs_here()) {
            check_decoder(d.call, d.alphabet, text, n);
          }
        }
      },
      // The checksum against the bitwise definition.
      [&](const Rows<tarnel::Crc16Function> &checksums) {
        const uint16_t fcs = tarnel_test::fcs16_bitwise(data, size);
        each_here(checksums, [&](tarnel::Crc16Function crc) { require(crc(data, size) == fcs); });
      },
      // The input's bytes as a text, then as ModHex letters of either
      // case, then as a block made into a token under a key from the
      // input, with a uid and a last counter from it too.
      [&](const Rows<tarnel::VerifyFunction> &verifies) {
        if (size < kRecordSize) {
          return;
        }
        char letters[TARNEL_TOKEN_LENGTH + 1];
        for (size_t i = 0; i < TARNEL_TOKEN_LENGTH; ++i) {
          letters[i] = "cbdefghijklnrtuvCBDEFGHIJKLNRTUV"[data[i] % 32];
        }
        letters[TARNEL_TOKEN_LENGTH] = '\0';
        tarnel_test::Block block{};
        std::memcpy(block.data(), data + TARNEL_KEY_SIZE, TARNEL_BLOCK_SIZE);
        if ((data[0] & 1U) != 0) {  // half of them with the record's uid
          std::memcpy(block.data(), data + kUidAt, TARNEL_UID_SIZE);
        }
        tarnel_test::Block record_key{};
        std::memcpy(record_key.data(), data, TARNEL_KEY_SIZE);
        const std::string made = tarnel_test::make_token(record_key, tarnel_test::with_crc(block));
        each_here(verifies, [&](tarnel::VerifyFunction verify) {
          check_verify(verify, text.data(), data);
          check_verify(verify, letters, data);
          check_verify(verify, made.c_str(), data);
        });
      },
  });

  // Encoding, which has no paths: exactly 2n + 1 characters, decoding back
  // to the input.
  std::vector<char> encoded(2 * size + 2, '#');
  tarnel_modhex_encode(encoded.data(), data, size);
  require(encoded[2 * size] == '\0' && encoded[2 * size + 1] == '#');
  require(std::strlen(encoded.data()) == 2 * size);
  std::vector<uint8_t> decoded(size + 1, kCanary);
  tarnel_modhex_decode(decoded.data(), encoded.data(), size);
  require(decoded[size] == kCanary);
  require(std::memcmp(decoded.data(), data, size) == 0);
  return 0;
}
