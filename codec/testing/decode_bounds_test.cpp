// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// What the decoders may read: at most min(2n, strlen(text) + 1)
// characters, and nothing after a NUL; what each path of tarnel_parse
// may read and write: the key's 16 bytes, the token up to its NUL or its
// 32nd character, the block's 16 bytes; and what each path of
// tarnel_crc16 may read: its n bytes, nothing before or after them. Each buffer is laid so that its
// last byte that may be touched is the last before an unmapped page: a
// read or write past it is a fault, in every build, not only under
// AddressSanitizer (which the paths that hold round keys are built
// without).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "backends.h"
#include "exhaustive.h"
#include "row_test.h"
#include "tarnel.h"
#include "test_support.h"

namespace {

using DecoderUnderTest = tarnel_test::Callable<tarnel_test::Decoder>;
using tarnel_test::PrintTo;

// A page between two unmapped ones: bytes placed at its end end at the
// second, bytes placed at its start begin right after the first.
class GuardedPage {
 public:
  GuardedPage() {
    size_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void *pages =
        mmap(nullptr, 3 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages != MAP_FAILED) {
      base_ = static_cast<char *>(pages);
      if (mprotect(base_, size_, PROT_NONE) != 0 ||
          mprotect(base_ + 2 * size_, size_, PROT_NONE) != 0) {
        munmap(base_, 3 * size_);
        base_ = nullptr;
      }
    }
  }
  ~GuardedPage() {
    if (base_ != nullptr) {
      munmap(base_, 3 * size_);
    }
  }
  GuardedPage(const GuardedPage &) = delete;
  GuardedPage &operator=(const GuardedPage &) = delete;

  bool ok() const { return base_ != nullptr; }
  // Copies bytes so that the last of them is the last readable byte.
  char *place(const std::string &bytes) {
    char *at = base_ + 2 * size_ - bytes.size();
    std::memcpy(at, bytes.data(), bytes.size());
    return at;
  }
  // Copies bytes so that the first of them is the first readable byte.
  char *place_at_start(const std::string &bytes) {
    char *at = base_ + size_;
    std::memcpy(at, bytes.data(), bytes.size());
    return at;
  }

 private:
  char *base_ = nullptr;
  size_t size_ = 0;
};

// Characters of the alphabet in both cases, and bytes outside it.
std::string letters(const char *alphabet, size_t count, size_t seed) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    const size_t k = i * 5 + seed;
    const char c = k % 11 == 10 ? "z/~\x80\xff"[k % 5] : alphabet[k % 16];
    text += static_cast<char>(k % 3 == 0 ? std::toupper(static_cast<unsigned char>(c)) : c);
  }
  return text;
}

using DecoderBounds = tarnel_test::RowTest<DecoderUnderTest>;

// For every n from 0 to past one block: 2n characters and no NUL (reads
// at most 2n), and every shorter text with its NUL (reads at most the
// text and its NUL), each ending at the unmapped page.
TEST_P(DecoderBounds, ReadsNothingPastWhatItMay) {
  GuardedPage page;
  ASSERT_TRUE(page.ok()) << "mmap or mprotect failed";
  const DecoderUnderTest &d = GetParam();
  for (size_t n = 0; n <= tarnel_test::kMaxBytes; ++n) {
    for (size_t length = 0; length <= 2 * n; ++length) {
      const std::string text = letters(d.alphabet, length, n);
      const bool with_nul = length < 2 * n;
      const char *placed = page.place(with_nul ? text + '\0' : text);
      // The reference reads a copy with its NUL, wherever it is.
      const std::vector<uint8_t> want = tarnel_test::reference_decode(d.alphabet, text.c_str(), n);
      EXPECT_EQ(tarnel_test::decode_checked(d.call, placed, n), want)
          << "n=" << n << " length=" << length;
    }
  }
}

// Up to four blocks and a part, with a NUL at every place and none,
// letters of both cases after it: the bytes are those of the characters
// before the NUL, then 0. Each block is decoded whole or ended by the NUL,
// the rest by the path's smaller steps.
TEST_P(DecoderBounds, NothingFromTheNulOnIsDecoded) {
  constexpr size_t kBytes = 4 * 16 + 7;
  const DecoderUnderTest &d = GetParam();
  for (size_t n = 0; n <= kBytes; n += n < 40 ? 1 : 3) {
    for (size_t nul = 0; nul <= 2 * n; ++nul) {
      std::string text = letters(d.alphabet, 2 * n + 2, n);
      if (nul < 2 * n) {
        text[nul] = '\0';
      }
      const std::vector<uint8_t> want = tarnel_test::reference_decode(d.alphabet, text.c_str(), n);
      ASSERT_EQ(tarnel_test::decode_checked(d.call, text.c_str(), n), want)
          << "n=" << n << " NUL at " << nul;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Decoders, DecoderBounds, testing::ValuesIn(tarnel_test::kDecoders),
                         tarnel_test::RowName{});

using ParseBounds = tarnel_test::RowTest<tarnel_test::Callable<tarnel::ParseFunction>>;

// The sample token cut to each length from 0 to 32, with its NUL but at
// full length; the key, the token and the block each end at an unmapped
// page. The block is the reference's.
TEST_P(ParseBounds, TouchesNothingPastItsBuffers) {
  GuardedPage key_page;
  GuardedPage token_page;
  GuardedPage block_page;
  ASSERT_TRUE(key_page.ok() && token_page.ok() && block_page.ok()) << "mmap or mprotect failed";
  const tarnel_test::Block &key = tarnel_test::kSampleKey;
  const auto *placed_key =
      reinterpret_cast<const uint8_t *>(key_page.place(std::string(key.begin(), key.end())));
  auto *block = reinterpret_cast<uint8_t *>(block_page.place(std::string(TARNEL_BLOCK_SIZE, 0)));
  for (size_t length = 0; length <= TARNEL_TOKEN_LENGTH; ++length) {
    const std::string text = std::string(tarnel_test::kSampleToken).substr(0, length);
    const char *placed = token_page.place(length < TARNEL_TOKEN_LENGTH ? text + '\0' : text);
    GetParam().call(placed, placed_key, block);
    tarnel_test::Block got;
    std::memcpy(got.data(), block, got.size());
    EXPECT_EQ(got, tarnel_test::decrypt_token(text.c_str(), key.data())) << "length=" << length;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ParseBounds, testing::ValuesIn(tarnel_test::kParse),
                         tarnel_test::RowName{});

using Crc16Bounds = tarnel_test::RowTest<tarnel_test::Callable<tarnel::Crc16Function>>;

// Every n from 0 to 300 (each size of a first block, of a short text, and
// the four-block folds), the bytes ending at an unmapped page and then
// beginning right after one.
TEST_P(Crc16Bounds, ReadsItsBytesAlone) {
  GuardedPage page;
  ASSERT_TRUE(page.ok()) << "mmap or mprotect failed";
  const tarnel::Crc16Function crc = GetParam().call;
  for (size_t n = 0; n <= 300; ++n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) {
      bytes[i] = static_cast<char>(i * 53 + n);
    }
    const uint16_t want =
        tarnel_test::fcs16_bitwise(reinterpret_cast<const uint8_t *>(bytes.data()), n);
    EXPECT_EQ(crc(reinterpret_cast<const uint8_t *>(page.place(bytes)), n), want) << "n=" << n;
    EXPECT_EQ(crc(reinterpret_cast<const uint8_t *>(page.place_at_start(bytes)), n), want)
        << "n=" << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, Crc16Bounds, testing::ValuesIn(tarnel_test::kCrc16),
                         tarnel_test::RowName{});

// tarnel_verify: the key, the uid and seen each end at an unmapped page,
// and so does the text: cut to every length from 0 to 32 characters, then
// its NUL, or a character outside ModHex and its NUL, and 33 letters with
// no NUL. Its checks read nothing past a NUL, nor past the 33rd
// character.
TEST(VerifyBounds, TouchesNothingPastItsBuffers) {
  GuardedPage key_page;
  GuardedPage uid_page;
  GuardedPage token_page;
  GuardedPage seen_page;
  ASSERT_TRUE(key_page.ok() && uid_page.ok() && token_page.ok() && seen_page.ok())
      << "mmap or mprotect failed";
  const tarnel_test::Block &key = tarnel_test::kSampleKey;
  const auto *placed_key =
      reinterpret_cast<const uint8_t *>(key_page.place(std::string(key.begin(), key.end())));
  const auto *uid = reinterpret_cast<const uint8_t *>(uid_page.place("\xc1\x5a\x9e\x07\x3d\x42"));
  auto *seen = reinterpret_cast<uint32_t *>(seen_page.place(std::string(sizeof(uint32_t), 0)));
  const std::string token = tarnel_test::kSampleToken;
  for (size_t length = 0; length <= TARNEL_TOKEN_LENGTH + 1; ++length) {
    const std::string text = (token + "c").substr(0, length);
    const std::vector<std::string> texts =
        length <= TARNEL_TOKEN_LENGTH ? std::vector<std::string>{text + '\0', text + "!" + '\0'}
                                      : std::vector<std::string>{text};
    for (const std::string &placed : texts) {
      const bool whole = placed == token + '\0';
      const int reason = tarnel_verify(token_page.place(placed), placed_key, uid, 41U << 8, seen);
      EXPECT_EQ(reason, whole ? TARNEL_ACCEPTED : TARNEL_MALFORMED) << "length=" << length;
      EXPECT_EQ(*seen, whole ? 0x2a02U : 0U) << "length=" << length;
    }
  }
}

}  // namespace
