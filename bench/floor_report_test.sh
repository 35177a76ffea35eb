#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The inspect-token developers
# SPDX-License-Identifier: MIT
# Usage: floor_report_test.sh FLOOR... -- TOOL...
# Each start-up floor must print the tool's report of testing/sample.env's
# key and token, byte for byte: a floor that printed less would make the
# tool's start-up look dearer than it is.
set -euo pipefail
floors=()
while [ "$1" != -- ]; do
  floors+=("$1")
  shift
done
shift
. "$(dirname "$0")/../testing/sample.env"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$@" "$sample_key" "$sample_token" >"$scratch/tool"
for floor in "${floors[@]}"; do
  "$floor" >"$scratch/floor"
  if ! cmp -s "$scratch/tool" "$scratch/floor"; then
    echo "$floor does not print the tool's report:"
    diff -u "$scratch/tool" "$scratch/floor" | cat -A
    exit 1
  fi
  echo "$(basename "$floor"): the tool's report, $(wc -l <"$scratch/floor") lines, byte for byte"
done
