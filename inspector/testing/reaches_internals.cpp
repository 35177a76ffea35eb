// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Built with what the tool's code and its tests see, this must fail: the
// library's internal headers are not theirs to include. The test
// internal_headers_hidden compiles it and expects aes.h not to be found.
#include "aes.h"
#include "tarnel.h"

int main() { return static_cast<int>(tarnel::kKeySize) - TARNEL_KEY_SIZE; }
