// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Constant flow of the secrets, under valgrind memcheck: each secret is
// marked undefined (VALGRIND_MAKE_MEM_UNDEFINED), so that memcheck reports
// every branch and every load or store address that depends on it. Each
// case counts the reports that its calls raise, and must raise none; a
// control case, a lookup indexed by a secret, must raise some.
//
// Run as: valgrind --expensive-definedness-checks=yes
//   --vex-iropt-register-updates=allregs-at-each-insn constant_flow_test
// The second flag keeps valgrind from dropping a load whose result is
// unused before memcheck sees its address.
#include <valgrind/memcheck.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "aes.h"
#include "backends.h"
#include "decode.h"
#include "parse_paths.h"
#include "tarnel.h"
#include "test_support.h"
#include "verify.h"

namespace {

using tarnel_test::Block;

const Block kKey = tarnel_test::kSampleKey;
constexpr const char *kToken = tarnel_test::kSampleToken;

bool g_failed = false;

// Reports raised while body runs; wanted is whether any should be.
template <typename Body>
void expect_reports(const char *name, bool wanted, Body body) {
  const unsigned before = VALGRIND_COUNT_ERRORS;
  const bool result_ok = body();
  const unsigned reports = VALGRIND_COUNT_ERRORS - before;
  const bool ok = result_ok && (wanted ? reports > 0 : reports == 0);
  std::printf("%s %s: %u reports%s%s\n", ok ? "ok  " : "FAIL", name, reports,
              wanted ? " (a control: some are wanted)" : "", result_ok ? "" : ", wrong result");
  g_failed = g_failed || !ok;
}

template <typename T>
void secret(T *p, size_t n) {
  VALGRIND_MAKE_MEM_UNDEFINED(p, n);
}

template <typename T>
void declassify(T *p, size_t n) {
  VALGRIND_MAKE_MEM_DEFINED(p, n);
}

// Marks every bit of each character of text secret but its highest set
// bit: each character is then known not to be the NUL, so the end-of-text
// test stays decidable (and a NUL stays defined), while a lookup or a
// branch on a character's value, or on a word of them, is not.
template <size_t kSize>
bool secret_but_the_top_bits(char (&text)[kSize]) {
  unsigned char vbits[kSize] = {};  // a set bit marks an undefined one
  for (size_t i = 0; i < kSize && text[i] != '\0'; ++i) {
    const unsigned c = static_cast<unsigned char>(text[i]);
    unsigned top = 0x80;
    while ((c & top) == 0) {
      top >>= 1;
    }
    vbits[i] = static_cast<unsigned char>(0xFF & ~top);
  }
  return VALGRIND_SET_VBITS(text, vbits, kSize) == 1;
}

// For every n from 0 to kMaxBytes (past two vectors of characters, so
// that a text ends at every place in one), texts of every length from 0
// to 2n characters are decoded, each character secret but its top bit. The texts
// mix digits, lower- and upper-case letters and bytes outside either
// alphabet; and, so that a branch on a whole word cannot be decided by one
// character of another kind in it, each kind also fills texts alone.
// Short texts matter too: there a word is mostly defined padding.
bool decoder_over_secret_texts(tarnel_test::Decoder decode, const char *alphabet) {
  static const char *const kKinds[] = {
      "0123456789abcdefABCDEFcbdefghijklnrtuvCBDEFGHIJKLNRTUVgGzZ/:@`~ \x7f\x80\xc1\xff",
      "0123456789",
      "abcdefcbdefghijklnrtuv",
      "ABCDEFCBDEFGHIJKLNRTUV",
      "gwxyzGWXYZ/:@`~ \x01\x7f\x80\xc1\xff",
  };
  constexpr size_t kMaxBytes = 40;
  bool all_right = true;
  for (size_t n = 0; n <= kMaxBytes; ++n) {
    for (const char *kind : kKinds) {
      const size_t kind_size = std::strlen(kind);
      for (size_t length = 0; length <= 2 * n; ++length) {
        char text[2 * kMaxBytes + 1] = {};
        for (size_t i = 0; i < length; ++i) {
          text[i] = kind[(i * 7 + length) % kind_size];
        }
        const std::vector<uint8_t> expected = tarnel_test::reference_decode(alphabet, text, n);
        if (!secret_but_the_top_bits(text)) {
          return false;
        }
        uint8_t out[kMaxBytes];
        decode(out, text, n);
        declassify(out, sizeof out);
        // (n may be 0, where an empty vector's data() is null, which memcmp
        // must not be given.)
        all_right = all_right && std::equal(expected.begin(), expected.end(), out);
      }
    }
  }
  return all_right;
}

// Tokens as a service receives them: the key and each character secret
// (but its top bit), at full length, one character short (a path of its
// own), and in mixed case with a character outside the alphabet.
template <typename Parse>
bool parse_of_secret_tokens(Parse parse) {
  static const char *const kTokens[] = {kToken, "jcrugtigeldcjtvthtuddvuneficbrb",
                                        "JCRUGtigeldcjtvthtuddvunefic!rBD"};
  bool all_right = true;
  for (const char *token : kTokens) {
    char text[2 * TARNEL_BLOCK_SIZE + 1] = {};
    std::memcpy(text, token, std::strlen(token));
    Block key = kKey;
    secret(key.data(), key.size());
    if (!secret_but_the_top_bits(text)) {
      return false;
    }
    Block plain{};
    parse(text, key.data(), plain.data());
    declassify(plain.data(), plain.size());
    all_right = all_right && plain == tarnel_test::decrypt_token(token, kKey.data());
  }
  return all_right;
}

// The lane decoder, which the library runs on targets without a vector
// unit, checked here too.
void lane_hex_decode(uint8_t *dst, const char *text, size_t n) {
  tarnel::decode_nibbles<tarnel::lanes::Hex>(dst, text, n);
}
void lane_modhex_decode(uint8_t *dst, const char *text, size_t n) {
  tarnel::decode_nibbles<tarnel::lanes::Modhex>(dst, text, n);
}

bool backend_under_a_secret_key(tarnel::BlockFunction decrypt) {
  Block key = kKey;
  secret(key.data(), key.size());
  Block block{};
  tarnel_modhex_decode(block.data(), kToken, block.size());
  decrypt(block.data(), block.data(), key.data());
  declassify(block.data(), block.size());
  return block == tarnel_test::decrypt_token(kToken, kKey.data());
}

// Every length from 0 to 300, every byte secret: each block of the
// carry-less paths' folds, their first blocks of every size and their
// shorter texts.
bool crc16_of_secret_bytes(tarnel::Crc16Function crc) {
  std::vector<uint8_t> bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<uint8_t>(i * 131 + 7);
  }
  for (size_t n = 0; n <= bytes.size(); ++n) {
    std::vector<uint8_t> copy = bytes;
    secret(copy.data(), n);
    uint16_t fcs = crc(copy.data(), n);
    declassify(&fcs, sizeof fcs);
    if (fcs != tarnel_test::fcs16_bitwise(bytes.data(), n)) {
      return false;
    }
  }
  return true;
}

bool modhex_encode_of_a_secret_block() {
  Block block = tarnel_test::decrypt_token(kToken, kKey.data());
  const std::string expected = tarnel_test::reference_modhex(block.data(), block.size());
  secret(block.data(), block.size());
  char text[2 * TARNEL_BLOCK_SIZE + 1];
  tarnel_modhex_encode(text, block.data(), block.size());
  declassify(text, sizeof text);
  return expected == text;
}

// The control: what the table-driven codecs did.
[[gnu::noinline]] bool table_lookup_of_a_secret() {
  static const uint8_t kTable[256] = {1, 2, 3};
  Block block = kKey;
  secret(block.data(), block.size());
  unsigned sum = 0;
  for (const uint8_t byte : block) {
    sum += kTable[byte];
  }
  declassify(&sum, sizeof sum);
  return true;
}

// The second control: a branch on a secret, as a verdict that returned
// early on a failed checksum would take.
volatile unsigned g_taken = 0;
[[gnu::noinline]] bool branch_on_a_secret() {
  Block block = kKey;
  secret(block.data(), block.size());
  if ((block[3] & 1U) != 0) {
    g_taken = g_taken + 1;
  }
  return true;
}

// Verdicts on a device's record, the key, the uid and the last counter
// secret (the token is public): accepted, replayed, another uid, another
// key, each of which must take the same instructions. verify is
// tarnel_verify's shape.
template <typename Verify>
bool verdicts_of_secret_records(Verify verify) {
  static constexpr uint8_t kUid[TARNEL_UID_SIZE] = {0xc1, 0x5a, 0x9e, 0x07, 0x3d, 0x42};
  const struct {
    int reason;
    uint32_t seen;
    uint32_t last;
    uint8_t uid_flip;
    uint8_t key_flip;
  } cases[] = {
      {TARNEL_ACCEPTED, 0x2a02, 41U << 8, 0, 0},
      {TARNEL_REPLAYED, 0, 0x2a02, 0, 0},
      {TARNEL_WRONG_UID, 0, 41U << 8, 1, 0},
      {TARNEL_BAD_CHECKSUM, 0, 41U << 8, 0, 1},
  };
  bool all_right = true;
  for (const auto &c : cases) {
    Block key = kKey;
    key[5] ^= c.key_flip;
    uint8_t uid[TARNEL_UID_SIZE];
    std::memcpy(uid, kUid, sizeof uid);
    uid[2] ^= c.uid_flip;
    uint32_t last = c.last;
    secret(key.data(), key.size());
    secret(uid, sizeof uid);
    secret(&last, sizeof last);
    uint32_t seen = 0;
    int reason = verify(kToken, key.data(), uid, last, &seen);
    declassify(&reason, sizeof reason);
    declassify(&seen, sizeof seen);
    all_right = all_right && reason == c.reason && seen == c.seen;
  }
  return all_right;
}

}  // namespace

using tarnel_test::Rows;

// expect_reports for each row that this CPU runs, named prefix, the
// row's name, then what; the others skipped, saying so.
template <typename Function, typename Body>
void each_row(const Rows<Function> &rows, const char *prefix, const char *what, Body body) {
  for (const auto &row : rows) {
    const std::string name = prefix + row.name + what;
    if (row.runs_here()) {
      expect_reports(name.c_str(), false, [&] { return body(row); });
    } else {
      std::printf("skip %s: %s\n", name.c_str(), row.why.c_str());
    }
  }
}

int main() {
  if (RUNNING_ON_VALGRIND == 0) {
    std::puts("FAIL: run this under valgrind --tool=memcheck");
    return 1;
  }
  expect_reports("control: table lookup of a secret byte", true, table_lookup_of_a_secret);
  expect_reports("control: branch on a secret byte", true, branch_on_a_secret);
  expect_reports("the lane hex decoder, every length of every secret text", false, [] {
    return decoder_over_secret_texts(lane_hex_decode, tarnel_test::kHexAlphabet);
  });
  expect_reports("the lane ModHex decoder, every length of every secret text", false, [] {
    return decoder_over_secret_texts(lane_modhex_decode, tarnel_test::kModhexAlphabet);
  });
  // Every row of every table, each with the secrets it takes.
  tarnel_test::for_each_table(tarnel_test::Overloaded{
      [](const Rows<tarnel::BlockFunction> &backends) {
        each_row(backends, "backend ", ", key bytes secret",
                 [](const auto &b) { return backend_under_a_secret_key(b.call); });
      },
      [](const Rows<tarnel::ParseFunction> &parses) {
        each_row(parses, "parse ", ", key and token secret",
                 [](const auto &p) { return parse_of_secret_tokens(p.call); });
      },
      [](const Rows<tarnel_test::Decoder> &decoders) {
        each_row(decoders, "decoder ", ", every length of every secret text",
                 [](const auto &d) { return decoder_over_secret_texts(d.call, d.alphabet); });
      },
      [](const Rows<tarnel::Crc16Function> &checksums) {
        each_row(checksums, "checksum ", ", every length, every byte secret",
                 [](const auto &c) { return crc16_of_secret_bytes(c.call); });
      },
      [](const Rows<tarnel::VerifyFunction> &verifies) {
        each_row(verifies, "verify ", ", key, uid and last secret",
                 [](const auto &v) { return verdicts_of_secret_records(v.call); });
      },
  });
  expect_reports("tarnel_modhex_encode, block secret", false, modhex_encode_of_a_secret_block);
  each_row(
      tarnel_test::kParse, "tarnel_verify's verdict on parse ", ", key, uid and last secret",
      [](const auto &p) {
        return verdicts_of_secret_records([&](const char *token, const uint8_t *key,
                                              const uint8_t *uid, uint32_t last, uint32_t *seen) {
          return tarnel::verify_block(last, p.call,
                                      tarnel::row(tarnel::chosen<tarnel::Crc16Path>()).function,
                                      token, key, uid, seen);
        });
      });
  std::printf(g_failed
                  ? "constant flow: a check failed; memcheck's reports are in its log\n"
                  : "constant flow: every check as expected, the controls' reports included\n");
  return g_failed ? 1 : 0;
}
