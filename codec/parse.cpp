// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Token decryption: ModHex text to one AES-128 block, then the FIPS 197
// inverse cipher, in constant flow under the key (aes.h).
#include "aes.h"
#include "decode.h"
#include "tarnel.h"
#include "wipe.h"

// The public sizes are the ones the code works with: a caller that sizes
// its buffers by them gets exactly what is read and written.
static_assert(TARNEL_BLOCK_SIZE == tarnel::kBlockSize, "one AES block");
static_assert(TARNEL_KEY_SIZE == tarnel::kKeySize, "an AES-128 key");
static_assert(TARNEL_TOKEN_LENGTH == 2 * tarnel::kBlockSize, "two ModHex letters a byte");

namespace {

// A test build may fix the backend, to run the whole tool on one that this
// CPU would not choose; the library itself has no such setting.
#if defined(TARNEL_TEST_BACKEND)
tarnel::AesBackend default_backend() { return tarnel::AesBackend::TARNEL_TEST_BACKEND; }
#else
tarnel::AesBackend default_backend() { return tarnel::aes_default_backend(); }
#endif

}  // namespace

void tarnel_parse(const char *token, const uint8_t *key, uint8_t *dst) {
  // dst is written only once the key has been read, so it may be the
  // key's own buffer. The ciphertext is public, but it is cleared all the
  // same: a call then leaves the same bytes whatever the token, and any
  // difference (the residue test looks for them) is a leak.
  uint8_t cipher[tarnel::kBlockSize];
  tarnel::decode_without_residue<tarnel::Modhex>(cipher, token, tarnel::kBlockSize);
  tarnel::aes_decrypt_block(default_backend(), dst, cipher, key);
  tarnel::wipe(cipher);
}
