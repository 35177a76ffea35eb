// SPDX-FileCopyrightText: 2027 The inspect-token developers
// SPDX-License-Identifier: MIT
// The entry points that libFuzzer calls, declared once for the targets
// that define them.
#ifndef TARNEL_FUZZER_H
#define TARNEL_FUZZER_H

#include <cstddef>
#include <cstdint>

extern "C" {
// Once, before the first input, with the program's arguments.
int LLVMFuzzerInitialize(int *argc, char ***argv);
// Each input: size bytes at data, which the target may not keep.
int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
}

#endif  // TARNEL_FUZZER_H
