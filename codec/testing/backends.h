// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The library's AES backends by name, for the tests that run each one.
// Reaches the library's internals: only for tests that link them.
#ifndef TARNEL_BACKENDS_H
#define TARNEL_BACKENDS_H

#include <ostream>

#include "aes.h"

namespace tarnel_test {

// Every AES backend the library has, and a name for each; which of them
// this CPU runs, tarnel::aes_backend_available says.
struct NamedBackend {
  tarnel::AesBackend backend;
  const char *name;
};
constexpr NamedBackend kBackends[] = {{tarnel::AesBackend::kAesNi, "AesNi"},
                                      {tarnel::AesBackend::kArmv8, "Armv8"},
                                      {tarnel::AesBackend::kPortable, "Portable"}};

// How GoogleTest shows a backend parameter.
inline void PrintTo(const NamedBackend &b, std::ostream *os) { *os << b.name; }

}  // namespace tarnel_test

#endif  // TARNEL_BACKENDS_H
