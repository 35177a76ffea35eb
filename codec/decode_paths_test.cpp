// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Every path of the decoders, each run directly, against the reference:
// every byte in every position of every text up to past one block, texts
// of many blocks with a NUL anywhere, and the choice of path for this CPU.
#include "decode_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends.h"
#include "exhaustive.h"
#include "test_support.h"

namespace {

using tarnel::DecodePath;

class DecodePaths : public testing::TestWithParam<tarnel_test::NamedDecoder> {
 protected:
  void SetUp() override {
    if (!tarnel::decode_path_available(GetParam().path)) {
      GTEST_SKIP() << "this CPU cannot run the " << GetParam().name << " path";
    }
  }
  static tarnel::DecodeFunction decoder() { return GetParam().of(GetParam().path); }
};

TEST_P(DecodePaths, MatchesTheReferenceForEveryByteInEveryPosition) {
  tarnel_test::expect_decoder_matches_reference(decoder(), GetParam().alphabet);
}

// Up to four blocks and a part, with a NUL at every place and none: each
// block decoded whole or ended by the NUL, the rest by the vector decoder.
TEST_P(DecodePaths, ManyBlocksAndANulAnywhere) {
  constexpr size_t kBytes = 4 * 16 + 7;
  const char *alphabet = GetParam().alphabet;
  std::string all;
  for (size_t i = 0; i < 2 * kBytes; ++i) {
    const char c = alphabet[(i * 5 + 3) % 16];
    all += i % 7 == 0 ? static_cast<char>(c & ~0x20) : c;
  }
  for (size_t n = 0; n <= kBytes; n += n < 40 ? 1 : 3) {
    for (size_t nul = 0; nul <= 2 * n; ++nul) {
      std::string text = all.substr(0, 2 * n);
      if (nul < text.size()) {
        text[nul] = '\0';
      }
      const std::vector<uint8_t> want = tarnel_test::reference_decode(alphabet, text.c_str(), n);
      ASSERT_EQ(tarnel_test::decode_checked(decoder(), text.c_str(), n), want)
          << "n=" << n << " NUL at " << nul;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, DecodePaths, testing::ValuesIn(tarnel_test::kDecoders),
                         [](const testing::TestParamInfo<tarnel_test::NamedDecoder> &info) {
                           return std::string(info.param.name);
                         });

// The path follows the CPU, read apart from the library.
TEST(DecodePathChoice, FollowsTheCpu) {
  const unsigned features = tarnel_test::this_cpu_features();
  EXPECT_EQ(tarnel::decode_default_path(), tarnel::decode_path_for(features));
  for (const tarnel_test::NamedDecoder &d : tarnel_test::kDecoders) {
    EXPECT_EQ(tarnel::decode_path_available(d.path), tarnel::decode_path_runs(d.path, features))
        << d.name;
  }
}

}  // namespace
