// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_verify: the verdict and *seen for the README's sample and for
// tokens made here (Nettle's AES, RFC 1662's CRC), on the public function
// and on every parse path with every checksum path.
#include "verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "backends.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

using tarnel_test::Block;

// The sample token's device: its uid, and its block's counter 42 and
// session use 2, as seen = counter << 8 | session use.
constexpr uint8_t kSampleUid[TARNEL_UID_SIZE] = {0xc1, 0x5a, 0x9e, 0x07, 0x3d, 0x42};
constexpr uint32_t kSampleSeen = 0x2a02;

// A block with the sample's uid, the given counter (its top bit the caps
// lock flag) and session use, and a good checksum.
Block block_with(unsigned counter, unsigned session_use) {
  Block block{};
  std::memcpy(block.data(), kSampleUid, sizeof kSampleUid);
  block[6] = static_cast<uint8_t>(counter & 0xFF);
  block[7] = static_cast<uint8_t>(counter >> 8);
  block[8] = 0x4d;
  block[11] = static_cast<uint8_t>(session_use);
  block[12] = 0x7b;
  return tarnel_test::with_crc(block);
}

// text with its first character c. (Not c + text.substr(1): GCC 12 warns,
// wrongly, of an overlapping copy there at -O3.)
std::string with_first(std::string text, char c) {
  text[0] = c;
  return text;
}

struct Verdict {
  int reason;
  uint32_t seen;
  bool operator==(const Verdict &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Verdict &v) {
  return os << "reason " << v.reason << ", seen 0x" << std::hex << v.seen << std::dec;
}

// The text in a buffer of exactly its size (up to its NUL), so that a read
// past it shows under AddressSanitizer; *seen set beforehand, so that a
// verdict that leaves it shows.
Verdict verify(const std::string &token, const Block &key, const uint8_t *uid, uint32_t last) {
  std::vector<char> text(token.begin(), token.end());
  text.push_back('\0');
  uint32_t seen = 0xDEADBEEF;
  const int reason = tarnel_verify(text.data(), key.data(), uid, last, &seen);
  return {reason, seen};
}

TEST(Verify, TheSampleAgainstItsRecord) {
  const Block key = tarnel_test::kSampleKey;
  const std::string token = tarnel_test::kSampleToken;
  std::string upper = token;
  for (char &c : upper) {
    c = static_cast<char>(c - 'a' + 'A');
  }
  std::string changed = token;
  changed[0] = 'v';
  const uint8_t other_uid[TARNEL_UID_SIZE] = {0xc1, 0x5a, 0x9e, 0x07, 0x3d, 0x43};
  Block other_key = key;
  other_key[15] ^= 1;
  const struct {
    const char *what;
    std::string token;
    Block key;
    const uint8_t *uid;
    uint32_t last;
    Verdict expected;
  } cases[] = {
      {"new", token, key, kSampleUid, 41U << 8, {TARNEL_ACCEPTED, kSampleSeen}},
      {"one use newer", token, key, kSampleUid, kSampleSeen - 1, {TARNEL_ACCEPTED, kSampleSeen}},
      {"the first token", token, key, kSampleUid, 0, {TARNEL_ACCEPTED, kSampleSeen}},
      {"upper case", upper, key, kSampleUid, 41U << 8, {TARNEL_ACCEPTED, kSampleSeen}},
      {"replayed", token, key, kSampleUid, kSampleSeen, {TARNEL_REPLAYED, 0}},
      {"older", token, key, kSampleUid, kSampleSeen + 1, {TARNEL_REPLAYED, 0}},
      {"any last past it", token, key, kSampleUid, 0xFFFFFFFFU, {TARNEL_REPLAYED, 0}},
      {"another uid", token, key, other_uid, 41U << 8, {TARNEL_WRONG_UID, 0}},
      {"another uid, replayed too", token, key, other_uid, kSampleSeen, {TARNEL_WRONG_UID, 0}},
      {"a character changed", changed, key, kSampleUid, 41U << 8, {TARNEL_BAD_CHECKSUM, 0}},
      {"another key", token, other_key, kSampleUid, 41U << 8, {TARNEL_BAD_CHECKSUM, 0}},
      {"31 characters", token.substr(1), key, kSampleUid, 0, {TARNEL_MALFORMED, 0}},
      {"33 characters", token + "c", key, kSampleUid, 0, {TARNEL_MALFORMED, 0}},
      {"empty", "", key, kSampleUid, 0, {TARNEL_MALFORMED, 0}},
      {"outside ModHex", with_first(token, 'a'), key, kSampleUid, 0, {TARNEL_MALFORMED, 0}},
      {"a NUL inside",
       token.substr(0, 5) + '\0' + token.substr(6),
       key,
       kSampleUid,
       0,
       {TARNEL_MALFORMED, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(verify(c.token, c.key, c.uid, c.last), c.expected);
  }
}

// The counter's top bit (caps lock) is not part of seen, on a token made
// here; nor does a block that passes its checksum by chance of its
// contents pass for another device.
TEST(Verify, TheCapsLockBitIsNotCounted) {
  const Block key = tarnel_test::kFipsKey;
  const std::string token = tarnel_test::make_token(key, block_with(0x8000U | 7, 3));
  EXPECT_EQ(verify(token, key, kSampleUid, 6U << 8), (Verdict{TARNEL_ACCEPTED, 7U << 8 | 3}));
  EXPECT_EQ(verify(token, key, kSampleUid, 7U << 8 | 3), (Verdict{TARNEL_REPLAYED, 0}));
  const std::string top = tarnel_test::make_token(key, block_with(0x7FFF, 0xFF));
  EXPECT_EQ(verify(top, key, kSampleUid, 0x7FFFFE), (Verdict{TARNEL_ACCEPTED, 0x7FFFFF}));
}

// Each of tarnel_verify's paths that this CPU runs gives the public
// function's verdicts, on the sample and on texts it must reject.
TEST(Verify, EveryRowGivesTheSameVerdicts) {
  const Block key = tarnel_test::kSampleKey;
  const std::string token = tarnel_test::kSampleToken;
  const std::vector<std::pair<std::string, uint32_t>> texts = {
      {token, 41U << 8},
      {token, kSampleSeen},
      {with_first(token, 'v'), 0},
      {token.substr(1), 0},
      {token + "c", 0},
      {with_first(token, '!'), 0},
      {token.substr(0, 31) + "\x80", 0},
      {"CBDEFGHIJKLNRTUVcbdefghijklnrtuv", 0},
  };
  for (const auto &row : tarnel_test::kVerify) {
    SCOPED_TRACE(row.name);
    if (!row.path || !row.runs_here()) {
      continue;
    }
    for (const auto &[text, last] : texts) {
      SCOPED_TRACE(text);
      uint32_t seen = 0xDEADBEEF;
      const int reason = row.call(text.c_str(), key.data(), kSampleUid, last, &seen);
      EXPECT_EQ((Verdict{reason, seen}), verify(text, key, kSampleUid, last));
    }
  }
}

// Every byte in every position, on each row that this CPU runs: a text
// is malformed exactly where the byte is not a ModHex letter, and a
// letter in the other case of the one there decodes as it does.
TEST(Verify, EveryRowReadsEveryByteInEveryPosition) {
  const Block key = tarnel_test::kSampleKey;
  const std::string token = tarnel_test::kSampleToken;
  const std::string letters = "cbdefghijklnrtuvCBDEFGHIJKLNRTUV";
  for (const auto &row : tarnel_test::kVerify) {
    SCOPED_TRACE(row.name);
    if (!row.runs_here()) {
      continue;
    }
    for (size_t at = 0; at < token.size(); ++at) {
      for (unsigned byte = 1; byte < 256; ++byte) {
        std::string text = token;
        text[at] = static_cast<char>(byte);
        const size_t letter = letters.find(text[at]);
        const bool same = letter != std::string::npos && letters[letter % 16] == token[at];
        uint32_t seen = 0;
        const int reason = row.call(text.c_str(), key.data(), kSampleUid, 41U << 8, &seen);
        if (letter == std::string::npos ? reason != TARNEL_MALFORMED
                                        : (reason == TARNEL_ACCEPTED) != same) {
          ADD_FAILURE() << "byte 0x" << std::hex << byte << " at " << std::dec << at << ": reason "
                        << reason;
        }
      }
    }
  }
}

// Every letter in either case in every position decodes to its value, on
// each row that this CPU runs: tokens made here from random blocks, each
// character's case at random, are each accepted.
TEST(Verify, EveryRowDecodesEveryLetterInEveryPosition) {
  const Block key = tarnel_test::kFipsKey;
  std::mt19937 random(20270103);
  std::vector<std::string> tokens;
  std::vector<Block> blocks;
  std::vector<bool> met(size_t{32} * TARNEL_TOKEN_LENGTH);  // by position and character
  const std::string letters = "cbdefghijklnrtuvCBDEFGHIJKLNRTUV";
  for (int i = 0; i < 512; ++i) {
    Block block{};
    for (auto &byte : block) {
      byte = static_cast<uint8_t>(random());
    }
    block[11] |= 1;  // a session use past 0, so that last = 0 is older
    block = tarnel_test::with_crc(block);
    std::string token = tarnel_test::make_token(key, block);
    for (size_t at = 0; at < token.size(); ++at) {
      if ((random() & 1) != 0) {
        token[at] = static_cast<char>(token[at] - 'a' + 'A');
      }
      met[at * 32 + letters.find(token[at])] = true;
    }
    tokens.push_back(token);
    blocks.push_back(block);
  }
  ASSERT_EQ(std::count(met.begin(), met.end(), false), 0) << "a letter missing somewhere";
  for (const auto &row : tarnel_test::kVerify) {
    SCOPED_TRACE(row.name);
    if (!row.runs_here()) {
      continue;
    }
    for (size_t i = 0; i < tokens.size(); ++i) {
      const Block &b = blocks[i];
      const uint32_t expected = ((b[7] & 0x7FU) << 8 | b[6]) << 8 | b[11];
      uint32_t seen = 0;
      const int reason = row.call(tokens[i].c_str(), key.data(), b.data(), 0, &seen);
      EXPECT_EQ((Verdict{reason, seen}), (Verdict{TARNEL_ACCEPTED, expected})) << tokens[i];
    }
  }
}

// Every parse path with every checksum path that this CPU runs gives the
// same verdicts as the public function.
TEST(Verify, EveryPathGivesTheSameVerdicts) {
  const Block key = tarnel_test::kSampleKey;
  const uint8_t other_uid[TARNEL_UID_SIZE] = {};
  for (const auto &parse : tarnel_test::kParse) {
    for (const auto &crc : tarnel_test::kCrc16) {
      SCOPED_TRACE(parse.name + " with " + crc.name);
      if (!parse.runs_here() || !crc.runs_here()) {
        continue;
      }
      const auto run = [&](const uint8_t *uid, uint32_t last) {
        uint32_t seen = 0xDEADBEEF;
        const int reason = tarnel::verify_block(last, parse.call, crc.call,
                                                tarnel_test::kSampleToken, key.data(), uid, &seen);
        return Verdict{reason, seen};
      };
      EXPECT_EQ(run(kSampleUid, 41U << 8), (Verdict{TARNEL_ACCEPTED, kSampleSeen}));
      EXPECT_EQ(run(kSampleUid, kSampleSeen), (Verdict{TARNEL_REPLAYED, 0}));
      EXPECT_EQ(run(other_uid, 41U << 8), (Verdict{TARNEL_WRONG_UID, 0}));
    }
  }
}

// The text's checks read no character past the first that fails: here
// the character past the 33rd is never reached (a 33-character text is
// rejected at its 33rd), nor past a NUL.
TEST(Verify, WellFormedTokens) {
  EXPECT_TRUE(tarnel::well_formed_token(tarnel_test::kSampleToken));
  EXPECT_TRUE(tarnel::well_formed_token("CBDEFGHIJKLNRTUVcbdefghijklnrtuv"));
  EXPECT_FALSE(tarnel::well_formed_token("cbdefghijklnrtuvcbdefghijklnrtua"));
  EXPECT_FALSE(tarnel::well_formed_token("cbdefghijklnrtuvcbdefghijklnrtu"));
  EXPECT_FALSE(tarnel::well_formed_token("cbdefghijklnrtuvcbdefghijklnrtuvc"));
  EXPECT_FALSE(tarnel::well_formed_token("cbdefghijklnrtuvcbdefghijklnrtu\x80"));
}

}  // namespace
