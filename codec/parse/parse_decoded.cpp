// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The paths of tarnel_parse that decode the token first and then decrypt
// it with one AES backend.
#include "aes.h"
#include "decode.h"
#include "parse_paths.h"
#include "wipe.h"

namespace tarnel {

// The ciphertext is public, but it is cleared all the same: a call then
// leaves the same bytes on the stack whatever the token, so that a
// difference there can only be something secret.
template <AesBackend kBackend>
void parse_decoded(const char *token, const uint8_t *key, uint8_t *dst) {
  uint8_t cipher[kBlockSize];
  decode_without_residue<Modhex>(cipher, token, kBlockSize);
  aes_decrypt_block(kBackend, dst, cipher, key);
  wipe(cipher);
}

#define TARNEL_DECODE_THEN(name, ...) \
  template void parse_decoded<AesBackend::k##name>(const char *, const uint8_t *, uint8_t *);
TARNEL_AES_BACKENDS(TARNEL_DECODE_THEN)
#undef TARNEL_DECODE_THEN

}  // namespace tarnel
