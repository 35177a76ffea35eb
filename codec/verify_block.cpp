// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The parts of tarnel_verify that the tests run on each path: the text's
// public checks, and the verdict on a well-formed token. The text's length
// and alphabet are public and are tested with branches; from the
// decryption on, the key, the block, the uid, the last counter and the
// verdict flow without a branch or a secret address, as masks (the way
// BearSSL and libsodium write such code), until the verdict is returned.
#include <initializer_list>

#include "tarnel.h"
#include "verify.h"
#include "wipe.h"

namespace tarnel {
namespace {

// What the compiler may not see through: a value it must assume any, so
// that it cannot turn the masks built from it back into branches.
[[gnu::always_inline]] inline uint32_t opaque(uint32_t x) {
  asm("" : "+r"(x));
  return x;
}

// 1 where x is not 0, else 0.
[[gnu::always_inline]] inline uint32_t nonzero(uint32_t x) { return opaque((x | (0U - x)) >> 31); }

// The ModHex letters of either case, by character: a lookup by a public
// character, as the text's checks are public.
struct Alphabet {
  bool modhex[256];
};
constexpr Alphabet kModhex = [] {
  Alphabet a{};
  for (const char c :
       {'c', 'b', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'n', 'r', 't', 'u', 'v'}) {
    a.modhex[static_cast<unsigned char>(c)] = true;
    a.modhex[static_cast<unsigned char>(c - 'a' + 'A')] = true;
  }
  return a;
}();

}  // namespace

bool well_formed_token(const char *token) {
  for (size_t i = 0; i < TARNEL_TOKEN_LENGTH; ++i) {
    if (!kModhex.modhex[static_cast<unsigned char>(token[i])]) {  // the NUL included
      return false;
    }
  }
  return token[TARNEL_TOKEN_LENGTH] == '\0';
}

int verify_block(ParseFunction parse, Crc16Function crc16, const char *token, const uint8_t *key,
                 const uint8_t *uid, uint32_t last, uint32_t *seen) {
  uint8_t block[kBlockSize];
  parse(token, key, block);
  const uint32_t bad_checksum = nonzero(crc16(block, sizeof block) ^ TARNEL_CRC16_GOOD);
  // Every byte of the uid, written out: a loop's exit could be tested on
  // them.
  const uint8_t *b = block + TARNEL_UID_OFFSET;
  const uint32_t bad_uid =
      nonzero(static_cast<uint32_t>((b[0] ^ uid[0]) | (b[1] ^ uid[1]) | (b[2] ^ uid[2]) |
                                    (b[3] ^ uid[3]) | (b[4] ^ uid[4]) | (b[5] ^ uid[5])));
  const uint8_t *counter = block + TARNEL_COUNTER_OFFSET;
  const uint32_t now = ((counter[0] | static_cast<uint32_t>(counter[1]) << 8) & 0x7FFFU) << 8 |
                       block[TARNEL_SESSION_USE_OFFSET];
  // New where last < now: the 64-bit difference borrows, whatever the two
  // 32-bit values.
  const uint32_t replayed =
      opaque(static_cast<uint32_t>((static_cast<uint64_t>(last) - now) >> 63) ^ 1U);
  // The first check that failed, as masks: all ones or all zeros.
  const uint32_t checksum_mask = 0U - bad_checksum;
  const uint32_t uid_mask = (0U - bad_uid) & ~checksum_mask;
  const uint32_t replay_mask = (0U - replayed) & ~checksum_mask & ~uid_mask;
  const uint32_t reason = (checksum_mask & TARNEL_BAD_CHECKSUM) | (uid_mask & TARNEL_WRONG_UID) |
                          (replay_mask & TARNEL_REPLAYED);
  *seen = now & ~(checksum_mask | uid_mask | replay_mask);
  wipe(block);
  return static_cast<int>(clear_registers_but(reason));
}

}  // namespace tarnel
