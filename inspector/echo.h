// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Echoing the arguments into the report: as given, or, on a terminal,
// with every byte that is not printable ASCII shown as \xNN, so that an
// argument pasted from a log cannot carry escape sequences to the user's
// terminal.
#ifndef INSPECTOR_ECHO_H
#define INSPECTOR_ECHO_H

#include <cstddef>

// Whether echo_line escapes; the tool sets it once, from whether standard
// output is a terminal. Off until set.
void echo_set_terminal(bool terminal);

// Writes lead, then the first length bytes of text (fewer if a NUL comes
// first, as printf's "%.*s"), then tail and a line feed to standard
// output: text unchanged, or on a terminal each of its bytes outside
// 0x20-0x7E as \xNN (two lower-case digits). lead and tail are the tool's
// own labels, written as they are; length is at most INT_MAX.
void echo_line(const char *lead, const char *text, size_t length, const char *tail);

#endif  // INSPECTOR_ECHO_H
