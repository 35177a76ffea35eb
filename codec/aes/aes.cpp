// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The AES backend of this CPU, and the wipes after each decryption.
#include "aes.h"

#include "cpu.h"
#include "wipe.h"

namespace tarnel {
namespace {

// Each backend with the wipes it needs: the cipher, then a burn of the
// stack it reached where it keeps a secret there (the portable backend's
// bitsliced state; the AES-NI backend's round keys on 32-bit x86, which
// has too few registers; on x86-64 they stay in registers), then the
// registers cleared. Never a tail call: the burn starts at this frame.
template <BlockFunction cipher, size_t depth, bool kSse>
void wiped(uint8_t *out, const uint8_t *in, const uint8_t *key) {
  cipher(out, in, key);
  if constexpr (depth != 0) {
    burn_stack<depth>();
  }
  if constexpr (kSse) {
    clear_sse_registers();
  }
  clear_registers();
}

// A backend's row: its cipher wiped, what it needs, and its burn.
template <BlockFunction cipher, size_t depth = 0, bool kSse = false>
constexpr Path<BlockFunction> backend(const char *name, unsigned needs) {
  return {name, wiped<cipher, depth, kSse>, needs, 0, depth, depth != 0 ? cipher : nullptr};
}

}  // namespace

constexpr Path<BlockFunction> kAesBackends[] = {
#define TARNEL_AES_ROW(name, cipher, needs, depth, sse) backend<cipher, depth, sse>(#name, needs),
    TARNEL_AES_BACKENDS(TARNEL_AES_ROW)
#undef TARNEL_AES_ROW
};
static_assert(well_formed(kAesBackends));

}  // namespace tarnel
