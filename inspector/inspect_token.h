// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// inspect_token: the inspection report of one token.
#ifndef INSPECTOR_INSPECT_TOKEN_H
#define INSPECTOR_INSPECT_TOKEN_H

#include <cstddef>

// Lengths of the two texts, in bytes: 16 bytes written two characters each.
constexpr size_t kKeyTextLength = 32;
constexpr size_t kTokenTextLength = 32;

// Decodes key_text (kKeyTextLength hex digits) and token_text
// (kTokenTextLength ModHex characters), decrypts the token under the key
// and prints the report (Input, Output, Struct, Derived) on standard output.
// Returns 0 when the decrypted block passes its checksum, 1 when it fails.
// Characters outside either alphabet decode as the codec library decodes
// them; the report is printed in full whatever the block holds.
int inspect_token(const char *key_text, const char *token_text);

#endif  // INSPECTOR_INSPECT_TOKEN_H
