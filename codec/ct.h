// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Constant-time selection on byte values. Each mask is all ones or all
// zeros and comes from arithmetic alone, so that no branch and no load
// address depends on the values compared (the way BearSSL and libsodium
// treat secret data). Internal to the library.
#ifndef TARNEL_CT_H
#define TARNEL_CT_H

namespace tarnel::ct {

// 1 when x < y, else 0, for x and y below 256: the unsigned difference
// wraps round, setting bit 8 and above, exactly when x < y.
constexpr unsigned less(unsigned x, unsigned y) { return ((x - y) >> 8) & 1U; }

// All ones when lo <= x <= hi, else 0; all three below 256.
constexpr unsigned range_mask(unsigned x, unsigned lo, unsigned hi) {
  return 0U - ((less(x, lo) | less(hi, x)) ^ 1U);
}

// All ones when x == y, else 0; both below 256.
constexpr unsigned equal_mask(unsigned x, unsigned y) { return range_mask(x, y, y); }

}  // namespace tarnel::ct

#endif  // TARNEL_CT_H
