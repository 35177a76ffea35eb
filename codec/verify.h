// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// A token's verdict against a device's record (tarnel_verify), on any
// path of tarnel_parse and of tarnel_crc16. Internal to the library; the
// tests run it on each path.
#ifndef TARNEL_VERIFY_H
#define TARNEL_VERIFY_H

#include <cstddef>
#include <cstdint>

#include "crc16_paths.h"
#include "parse_paths.h"

namespace tarnel {

// Whether the text at token is exactly TARNEL_TOKEN_LENGTH ModHex
// characters, of either case, then its NUL. Public: it may branch, and
// reads no character past the first that fails.
bool well_formed_token(const char *token);

// The verdict on a well-formed token (tarnel_verify's, less the text's
// checks), its block decrypted by parse and checked by crc16, in constant
// flow: one straight line from the decryption to the return, with the
// block wiped and the registers cleared but the reason. Writes *seen.
// Never inlined, so that the disassembly checks read it alone, and so
// that its caller burns its frame.
[[gnu::noinline]] int verify_block(ParseFunction parse, Crc16Function crc16, const char *token,
                                   const uint8_t *key, const uint8_t *uid, uint32_t last,
                                   uint32_t *seen);

// How far below its caller verify_block's own frame reaches: what the
// paths it calls leave, they burn or clear themselves. 512 bytes is more
// than GCC's or clang's frame for it on any target, which the residue test
// measures.
constexpr size_t kVerifyStackDepth = 128;

}  // namespace tarnel

#endif  // TARNEL_VERIFY_H
