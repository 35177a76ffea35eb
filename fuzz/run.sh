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

for target in codec inspector; do
  scratch=$(mktemp -d)
  echo "fuzz_$target: $seconds s"
  build/fuzz/bin/fuzz_$target -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$scratch" "fuzz/corpus/$target" 2>"$artifacts/fuzz_$target.log" || {
    tail -n 60 "$artifacts/fuzz_$target.log"
    exit 1
  }
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$artifacts/fuzz_$target.log"
  rm -rf "$scratch"
done
