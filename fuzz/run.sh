#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Runs each fuzz target of the fuzz build for SECONDS seconds (default 60),
# starting from the seed corpus in fuzz/corpus/. New inputs go to a scratch
# folder, so the repository's corpus changes only by hand. A crash, leak or
# sanitizer report fails the run and leaves the input in build/fuzz/artifacts/:
# once fixed, copy it into fuzz/corpus/<target>/ as a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"

# Both targets at once, each on a core of its own; their reports in order.
run() {
  local target=$1 scratch status=0
  scratch=$(mktemp -d)
  build/fuzz/bin/fuzz_$target -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$scratch" "fuzz/corpus/$target" 2>"$artifacts/fuzz_$target.log" ||
    status=$?
  rm -rf "$scratch"
  return "$status"
}
run codec &
codec=$!
run inspector &
inspector=$!
status=0
for target in codec inspector; do
  code=0
  wait "${!target}" || code=$?
  echo "fuzz_$target: $seconds s"
  if ((code != 0)); then
    tail -n 60 "$artifacts/fuzz_$target.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$artifacts/fuzz_$target.log"
  fi
done
exit "$status"
