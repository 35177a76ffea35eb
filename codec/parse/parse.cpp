// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Token decryption: ModHex text to one AES-128 block, then the FIPS 197
// inverse cipher, in constant flow under the key, on the fastest path
// that this CPU runs (parse_paths.h).
#include "aes.h"
#include "chosen.h"
#include "parse_paths.h"
#include "tarnel.h"

// The public sizes are the ones the code works with: a caller that sizes
// its buffers by them gets exactly what is read and written.
static_assert(TARNEL_BLOCK_SIZE == tarnel::kBlockSize, "one AES block");
static_assert(TARNEL_KEY_SIZE == tarnel::kKeySize, "an AES-128 key");
static_assert(TARNEL_TOKEN_LENGTH == 2 * tarnel::kBlockSize, "two ModHex letters a byte");

void tarnel_parse(const char *token, const uint8_t *key, uint8_t *dst) {
  tarnel::call_kept<tarnel::chosen_function<tarnel::ParsePath>>(token, key, dst);
}
