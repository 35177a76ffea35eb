#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Whole-process instruction counts of inspect-token and of its two start-up
# floors, under callgrind, on a well-formed sample token: the print-only
# floor (bench/floor.c), and the same program calling a stand-in
# libtarnel.so.0 (bench/stub_tarnel.c) loaded as the tool loads the real one.
# Counts, not times: they repeat on a busy machine.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset bench >/dev/null

. testing/sample.env
key=$sample_key
token=$sample_token

count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

tool=$(count build/bench/bin/inspect-token "$key" "$token")
floor=$(count build/bench/bin/floor)
library_floor=$(count build/bench/bench/stub/bin/floor_with_library)
echo "inspect-token:        $tool instructions"
echo "print-only floor:     $floor instructions"
echo "library floor:        $library_floor instructions"
awk -v t="$tool" -v f="$floor" -v l="$library_floor" 'BEGIN {
  printf "tool / print-only:    %.3f\n", t / f
  printf "tool / library floor: %.3f\n", t / l
  printf "library / print-only: %.3f\n", l / f
}'
