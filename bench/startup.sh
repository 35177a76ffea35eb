#!/usr/bin/env bash
# Whole-process instruction counts of inspect-token and of the start-up
# floor (bench/floor.c), under callgrind, on a well-formed sample token.
# Counts, not times: they repeat on a busy machine.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset bench >/dev/null

key=ec9d8a7b6c5d4e3f2a1b0c9d8e7f6a5b
token=jcrugtigeldcjtvthtuddvuneficbrbd

count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

tool=$(count build/bench/bin/inspect-token "$key" "$token")
floor=$(count build/bench/bin/floor)
echo "inspect-token: $tool instructions"
echo "floor:         $floor instructions"
awk -v t="$tool" -v f="$floor" 'BEGIN { printf "ratio:         %.3f\n", t / f }'
