// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// The digits in which the report writes bytes: the block's, the fields',
// and an escaped byte of an argument on a terminal.
#ifndef INSPECTOR_HEX_DIGIT_H
#define INSPECTOR_HEX_DIGIT_H

// The lower-case hexadecimal digit of the low four bits of v.
constexpr char hex_digit(unsigned v) { return "0123456789abcdef"[v & 0x0FU]; }

#endif  // INSPECTOR_HEX_DIGIT_H
