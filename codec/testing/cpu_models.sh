#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Runs the library's unit tests, the residue test and the bounds test of a
# native x86-64 build under qemu-user, on CPU models that make the library
# choose each of its paths in turn: an Intel CPU with AVX2, one with AVX
# but no AVX2, one with AES-NI, PCLMULQDQ and SSSE3 but no AVX, one with
# SSE2 alone, one whose OS saves no extended state, one without AVX2, one
# without SSSE3 and AES-NI, one with AES-NI but no PCLMULQDQ, and the
# vendors whose CPUs the compiler's runtime does
# not name (Hygon, VIA). Which path each one takes, the choice tests read
# from the CPU themselves. The signal test is left out: under qemu-user
# the signal frames are qemu's, not the kernel's, and it takes minutes.
# Usage: cpu_models.sh BUILD_DIR
set -euo pipefail
build=$1
qemu=$(command -v qemu-x86_64) || {
  echo "qemu-x86_64 not found (Debian: apt-get install qemu-user)"
  exit 1
}
models=(Haswell SandyBridge Westmere qemu64 max,-xsave max,-avx2 max,-ssse3,-aes
  max,-pclmulqdq Dhyana,+aes max,vendor=HygonGenuine max,vendor=CentaurHauls)
failed=0
for model in "${models[@]}"; do
  verdict=passed
  for test in codec_tests residue_test decode_bounds_test; do
    if ! out=$("$qemu" -cpu "$model" "$build/bin/$test" --gtest_brief=1 \
      --gtest_filter=-Residue.SignalsLeaveRoundKeysUnlessEverySignalIsBlocked 2>&1); then
      echo "$out"
      verdict="$test failed"
      failed=$((failed + 1))
    fi
  done
  echo "$model: $verdict"
done
exit $((failed > 0))
