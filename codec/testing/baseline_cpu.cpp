// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// Linked in place of the library's CPU probe, for a test build of the
// tool: a CPU with none of the features the library looks for, so that
// every operation takes its portable path (the bitsliced AES, the
// baseline decoders) whatever this CPU has. The library's own objects are
// linked unchanged; cpu.cpp, which the archive would give, is not pulled
// in, since this defines what the rest needs of it.
#include "cpu.h"

namespace tarnel {

unsigned cpu_features() { return 0; }

}  // namespace tarnel
