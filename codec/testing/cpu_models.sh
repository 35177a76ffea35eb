#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Runs the library's unit tests, the residue test and the bounds test of a
# native x86-64 build under qemu-user, on CPU models that make the library
# choose each of its paths in turn: an Intel CPU with AVX2, one with AVX
# but no AVX2, one with AES-NI, PCLMULQDQ and SSSE3 but no AVX, one with
# SSE2 alone, one whose OS saves no extended state, one without AVX2, one
# without SSSE3 and AES-NI, one with AES-NI but no PCLMULQDQ, and the
# vendors whose CPUs the compiler's runtime does not name (Hygon, VIA).
# Each must take the paths written beside it (chosen_paths prints them);
# the choice tests, which read the CPU from /proc/cpuinfo, skip here, where
# that file is the host's. The signal test is left out: under qemu-user
# the signal frames are qemu's, not the kernel's, and it takes minutes.
# Usage: cpu_models.sh BUILD_DIR
set -euo pipefail
build=$1
qemu=$(command -v qemu-x86_64) || {
  echo "qemu-x86_64 not found (Debian: apt-get install qemu-user)"
  exit 1
}
# Each model, and the paths it must take: a model that exposed other
# features would pass its tests without covering the path it is here for.
models=(
  "Haswell|parse Avx2Enclast decode Avx2 crc16 Pclmul verify Avx2Enclast"
  "SandyBridge|parse Ssse3Enclast decode Ssse3 crc16 Pclmul verify ChosenPaths"
  "Westmere|parse Ssse3Enclast decode Ssse3 crc16 Pclmul verify ChosenPaths"
  "qemu64|parse DecodeThenPortable decode Baseline crc16 Portable verify ChosenPaths"
  "max,-xsave|parse Ssse3Assist decode Ssse3 crc16 Pclmul verify ChosenPaths"
  "max,-avx2|parse Ssse3Assist decode Ssse3 crc16 Pclmul verify ChosenPaths"
  "max,-ssse3,-aes|parse DecodeThenPortable decode Baseline crc16 Portable verify ChosenPaths"
  "max,-pclmulqdq|parse Avx2Assist decode Avx2 crc16 Portable verify ChosenPaths"
  "Dhyana,+aes|parse Avx2Assist decode Avx2 crc16 Portable verify ChosenPaths"
  "max,vendor=HygonGenuine|parse Avx2Assist decode Avx2 crc16 Pclmul verify Avx2Assist"
  "max,vendor=CentaurHauls|parse Avx2Enclast decode Avx2 crc16 Pclmul verify Avx2Enclast"
)
failed=0
for row in "${models[@]}"; do
  model=${row%%|*}
  want=${row#*|}
  verdict=passed
  took=$("$qemu" -cpu "$model" "$build/bin/chosen_paths" 2>/dev/null) || took="(did not run)"
  if [ "$took" != "$want" ]; then
    echo "$model: took $took; it is here for $want"
    verdict="another path"
    failed=$((failed + 1))
  fi
  for test in codec_tests residue_test decode_bounds_test; do
    if ! out=$("$qemu" -cpu "$model" "$build/bin/$test" --gtest_brief=1 \
      --gtest_filter=-Residue.SignalsLeaveRoundKeysUnlessEverySignalIsBlocked 2>&1); then
      echo "$out"
      verdict="$test failed"
      failed=$((failed + 1))
    fi
  done
  echo "$model: $verdict ($took)"
done
exit $((failed > 0))
