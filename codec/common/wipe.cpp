// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// burn_stack (wipe.h) on an architecture that has no burner in assembly
// (wipe_ARCH.S on x86-64, 32-bit x86, aarch64 and s390x): a compiled
// burner, with no frame of its own to speak of: no protector, no
// sanitizer, and an area whose address escapes, so that the stores stay.
// What its own frame adds between it and the caller, the depths' margin
// covers.
#include "wipe.h"

#include <cstddef>

// GNU attribute syntax, which GCC and clang both read for these three.
extern "C" __attribute__((noinline, no_stack_protector, no_sanitize("address", "undefined"))) void
tarnel_burn_stack(size_t depth) {
  constexpr size_t kMaxDepth = 4096;
  unsigned char area[kMaxDepth];
  for (size_t i = kMaxDepth - (depth < kMaxDepth ? depth : kMaxDepth); i < kMaxDepth; ++i) {
    area[i] = 0;
  }
  asm volatile("" : : "r"(area) : "memory");
}
