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
# Each model, and the row of each table it must take: a model that exposed
# other features would pass its tests without covering the path it is here
# for.
models=(
  "Haswell|AesBackend AesNi ParsePath Avx2Enclast DecodePath Avx2
    Crc16Path Pclmul VerifyPath Avx2Enclast"
  "SandyBridge|AesBackend AesNi ParsePath Ssse3Enclast DecodePath Ssse3
    Crc16Path Pclmul VerifyPath ChosenPaths"
  "Westmere|AesBackend AesNi ParsePath Ssse3Enclast DecodePath Ssse3
    Crc16Path Pclmul VerifyPath ChosenPaths"
  "qemu64|AesBackend Portable ParsePath DecodeThenPortable DecodePath Baseline
    Crc16Path Portable VerifyPath ChosenPaths"
  "max,-xsave|AesBackend AesNi ParsePath Ssse3Assist DecodePath Ssse3
    Crc16Path Pclmul VerifyPath ChosenPaths"
  "max,-avx2|AesBackend AesNi ParsePath Ssse3Assist DecodePath Ssse3
    Crc16Path Pclmul VerifyPath ChosenPaths"
  "max,-ssse3,-aes|AesBackend Portable ParsePath DecodeThenPortable DecodePath Baseline
    Crc16Path Portable VerifyPath ChosenPaths"
  "max,-pclmulqdq|AesBackend AesNi ParsePath Avx2Assist DecodePath Avx2
    Crc16Path Portable VerifyPath ChosenPaths"
  "Dhyana,+aes|AesBackend AesNi ParsePath Avx2Assist DecodePath Avx2
    Crc16Path Portable VerifyPath ChosenPaths"
  "max,vendor=HygonGenuine|AesBackend AesNi ParsePath Avx2Assist DecodePath Avx2
    Crc16Path Pclmul VerifyPath Avx2Assist"
  "max,vendor=CentaurHauls|AesBackend AesNi ParsePath Avx2Enclast DecodePath Avx2
    Crc16Path Pclmul VerifyPath Avx2Enclast"
)
failed=0
for row in "${models[@]}"; do
  model=${row%%|*}
  want=$(xargs <<<"${row#*|}")  # on one line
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
