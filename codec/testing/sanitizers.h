// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Whether the build runs under AddressSanitizer, whose runtime adds its
// checks to every load and store and intercepts some of the C library's
// functions: GCC says so with a macro, clang with a feature.
#ifndef TARNEL_TEST_SANITIZERS_H
#define TARNEL_TEST_SANITIZERS_H

namespace tarnel_test {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

}  // namespace tarnel_test

#endif  // TARNEL_TEST_SANITIZERS_H
