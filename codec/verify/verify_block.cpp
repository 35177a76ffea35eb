// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_verify's table, its text's checks, and its path on any CPU: the
// text's length and alphabet are public and are tested with branches;
// from the decryption on, the key, the block, the uid, the last counter
// and the verdict flow without a branch or a secret address, as masks
// (the way BearSSL and libsodium write such code), until the verdict is
// returned.
#include <initializer_list>

#include "chosen.h"
#include "tarnel.h"
#include "verify.h"
#include "wipe.h"

namespace tarnel {
namespace {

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

// The fused paths' code exists on x86-64 alone.
constexpr unsigned kFused = needs_code(kX86_64, kCpuAesNi | kCpuAvx2 | kCpuPclmul);

}  // namespace

bool well_formed_token(const char *token) {
  for (size_t i = 0; i < TARNEL_TOKEN_LENGTH; ++i) {
    if (!kModhex.modhex[static_cast<unsigned char>(token[i])]) {  // the NUL included
      return false;
    }
  }
  return token[TARNEL_TOKEN_LENGTH] == '\0';
}

int verify_block(uint32_t last, ParseFunction parse, Crc16Function crc16, const char *token,
                 const uint8_t *key, const uint8_t *uid, uint32_t *seen) {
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
  const uint32_t reason = verdict(bad_checksum, bad_uid, now, last, seen);
  wipe(block);
  wipe_argument(last);
  return static_cast<int>(clear_registers_but(reason));
}

int verify_chosen_paths(const char *token, const uint8_t *key, const uint8_t *uid, uint32_t last,
                        uint32_t *seen) {
  if (!well_formed_token(token)) {
    *seen = 0;
    wipe_argument(last);
    return TARNEL_MALFORMED;
  }
  const int reason =
      verify_block(last, kept_function<chosen_function<ParsePath>>(),
                   kept_function<chosen_function<Crc16Path>>(), token, key, uid, seen);
  wipe_argument(last);
  // verify_block's own frame, and last where its callees saved the
  // register that held it.
  burn_stack<kVerifyStackDepth>();
  return static_cast<int>(clear_registers_but(static_cast<uint32_t>(reason)));
}

constexpr Path<VerifyFunction> kVerifyPaths[] = {
    {"Avx2Assist", verify_avx2<aes_ni::Schedule::kKeygenAssist>, kFused, kCpuAmd},
    {"Avx2Enclast", verify_avx2<aes_ni::Schedule::kEnclast>, kFused, 0},
    {"ChosenPaths", verify_chosen_paths, 0, 0},
};
static_assert(well_formed(kVerifyPaths));
static_assert(row_is(kVerifyPaths, VerifyPath::kAvx2Assist, "Avx2Assist") &&
              row_is(kVerifyPaths, VerifyPath::kAvx2Enclast, "Avx2Enclast") &&
              row_is(kVerifyPaths, VerifyPath::kChosenPaths, "ChosenPaths"));

}  // namespace tarnel
