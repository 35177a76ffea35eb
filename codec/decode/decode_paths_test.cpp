// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Every path of the decoders, each run directly, against the reference:
// every byte in every position of every text up to past one block, texts
// of many blocks with a NUL anywhere, and the choice of path for this CPU.
#include "decode_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backends.h"
#include "counting.h"
#include "decode.h"
#include "exhaustive.h"
#include "instructions.h"
#include "row_test.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

class DecodePaths : public tarnel_test::RowTest<tarnel_test::Callable<tarnel_test::Decoder>> {
 protected:
  static tarnel_test::Decoder decoder() { return GetParam().call; }
};

TEST_P(DecodePaths, MatchesTheReferenceForEveryByteInEveryPosition) {
  tarnel_test::expect_decoder_matches_reference(decoder(), GetParam().alphabet);
}

// Every store at every alignment: the destination and the text at each
// offset within two of the widest vectors, for lengths that end in a
// whole block, a part of one and many; bytes around the output untouched.
TEST_P(DecodePaths, AnyAlignmentOfTheTextAndTheOutput) {
  constexpr size_t kOffsets = 64;
  constexpr size_t kMaxBytes = 3 * 32 + 5;
  const char *alphabet = GetParam().alphabet;
  for (const size_t n : {size_t{16}, size_t{21}, size_t{32}, size_t{48}, kMaxBytes}) {
    std::string text;
    for (size_t i = 0; i < 2 * n; ++i) {
      text += alphabet[(i * 7 + n) % 16];
    }
    const std::vector<uint8_t> want = tarnel_test::reference_decode(alphabet, text.c_str(), n);
    for (size_t text_at = 0; text_at < kOffsets; text_at += 3) {
      alignas(64) char source[kOffsets + 2 * kMaxBytes + 1] = {};
      std::memcpy(source + text_at, text.c_str(), text.size() + 1);
      for (size_t out_at = 0; out_at < kOffsets; ++out_at) {
        alignas(64) uint8_t out[kOffsets + kMaxBytes + 64];
        std::memset(out, tarnel_test::kCanary, sizeof out);
        decoder()(out + out_at, source + text_at, n);
        ASSERT_EQ(0, std::memcmp(out + out_at, want.data(), n))
            << "n=" << n << " text at " << text_at << " output at " << out_at;
        for (size_t i = 0; i < sizeof out; ++i) {
          if (i < out_at || i >= out_at + n) {
            ASSERT_EQ(out[i], tarnel_test::kCanary)
                << "n=" << n << " output at " << out_at << ": byte " << i << " written";
          }
        }
      }
    }
  }
}

// The 64-bit lane decoder, which the vector baseline is preferred to where
// the target has a vector unit.
template <typename Lanes>
void lanes_decode(uint8_t *dst, const char *text, size_t n) {
  tarnel::decode_nibbles<Lanes>(dst, text, n);
}

using DecodePathCost = tarnel_test::Counting;

// Counted in instructions, not in time: each path takes fewer than the one
// it is preferred to (AVX2 to SSSE3, SSSE3 to the baseline, the vector
// baseline to the 64-bit lanes), for a key's 32 characters, for 128, and
// for a text that ends inside a block. (That the public decoders run the
// chosen one is in chosen_cost_test.cpp.)
TEST_F(DecodePathCost, EachPathTakesFewerInstructionsThanTheOneBefore) {
  constexpr size_t kMaxBytes = 64;
  std::string hex;
  std::string modhex;
  for (size_t i = 0; i < 2 * kMaxBytes; ++i) {
    hex += tarnel_test::kHexAlphabet[i % 16];
    modhex += tarnel_test::kModhexAlphabet[i % 16];
  }
  uint8_t out[kMaxBytes];
  tarnel_hex_decode(out, hex.c_str(), kMaxBytes);  // binds the calls, makes the choices
  tarnel_modhex_decode(out, modhex.c_str(), kMaxBytes);
  size_t bytes = kMaxBytes;
  const auto cost = [&](tarnel::DecodeFunction decode, const std::string &text) {
    return tarnel_test::instructions_of([&] { decode(out, text.c_str(), bytes); });
  };
  struct Decoder {
    // Read through the structured binding, which cppcheck does not follow.
    // cppcheck-suppress unusedStructMember
    const char *alphabet;
    // cppcheck-suppress unusedStructMember
    const std::string *text;
    // cppcheck-suppress unusedStructMember
    tarnel::DecodeFunction lanes;
  };
  for (const size_t n : {size_t{16}, size_t{40}, kMaxBytes}) {
    bytes = n;
    for (const auto &[alphabet, text, lanes] :
         {Decoder{tarnel_test::kHexAlphabet, &hex, lanes_decode<tarnel::lanes::Hex>},
          Decoder{tarnel_test::kModhexAlphabet, &modhex, lanes_decode<tarnel::lanes::Modhex>}}) {
      SCOPED_TRACE(std::to_string(n) + " bytes");
      // The table lists each alphabet's paths from the fastest to the slowest.
      long faster = 0;
      std::string before = "(none)";
      for (const auto &d : tarnel_test::kDecoders) {
        if (!d.path || d.alphabet != alphabet || !d.runs_here()) {
          continue;
        }
        const long instructions = cost(d.call, *text);
        std::printf("instructions: %s, %zu bytes: %ld\n", d.name.c_str(), n, instructions);
        EXPECT_LT(faster, instructions)
            << d.name << " takes no more instructions than the path before it, " << before
            << ", which is preferred to it";
        faster = instructions;
        before = d.name;
      }
#if defined(TARNEL_DECODE_VECTOR)
      EXPECT_LT(faster, cost(lanes, *text)) << "the 64-bit lanes";
#endif
    }
  }
}

// Counted in instructions: the length of a text is found sixteen
// characters a step, about two instructions a character, where the step a
// character that ends the scan takes twice that or more: 128 characters
// cost, a character, under three quarters of what 15 (too few for a step
// of sixteen) cost. The limits come through a volatile, so that the
// compiler builds one scan for both, as the library does.
TEST_F(DecodePathCost, TheTextIsMeasuredSixteenCharactersAStep) {
  const std::string text(128, 'c');
  volatile size_t limit = 0;
  volatile size_t sink = 0;
  const auto scan = [&](size_t n) {
    limit = n;
    return tarnel_test::instructions_of([&] { sink = tarnel::text_length(text.c_str(), limit); });
  };
  const long long_text = scan(128);
  EXPECT_EQ(sink, 128U);
  const long short_text = scan(15);
  EXPECT_EQ(sink, 15U);
  std::printf("instructions: 128 characters measured in %ld, 15 in %ld\n", long_text, short_text);
  EXPECT_LT(4 * 15 * long_text, 3 * 128 * short_text);
}

INSTANTIATE_TEST_SUITE_P(Paths, DecodePaths, testing::ValuesIn(tarnel_test::kDecoders),
                         tarnel_test::RowName{});

}  // namespace
