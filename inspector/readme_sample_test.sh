#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Usage: readme_sample_test.sh README TOOL...
# Reads the sample report out of README's "The report" section (its
# indented block), runs TOOL (the tool, after an emulator and its options
# for a cross build) on the key and token that the block echoes,
# and requires the very same bytes on standard output and exit status 0,
# so that the documentation cannot drift from the tool.
set -euo pipefail
readme=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The indented block after the heading, less its indent; blank lines kept
# inside it, not after it.
awk '
  /^## The report/ { inside = 1; next }
  inside && /^    / { lines[++n] = substr($0, 5); seen = 1; next }
  inside && /^$/ { lines[++n] = ""; next }
  inside && seen { exit }
  END {
    while (n > 0 && lines[n] == "") n--
    for (i = 1; i <= n; i++) print lines[i]
  }' "$readme" | sed '/./,$!d' >"$scratch/expected"

key=$(sed -n 's/^  aeskey: //p' "$scratch/expected")
token=$(sed -n 's/^  token: //p' "$scratch/expected")
[ -n "$key" ] && [ -n "$token" ] || { echo "no sample report found in $readme"; exit 1; }
# The tests' sample is the README's.
. "$(dirname "$0")/../testing/sample.env"
if [ "$key" != "$sample_key" ] || [ "$token" != "$sample_token" ]; then
  echo "the README's sample ($key $token) is not testing/sample.env's ($sample_key $sample_token)"
  exit 1
fi

status=0
"$@" "$key" "$token" >"$scratch/actual" || status=$?
if ! cmp -s "$scratch/expected" "$scratch/actual"; then
  echo "the README's sample report differs from the tool's output:"
  diff -u "$scratch/expected" "$scratch/actual" | cat -A
  exit 1
fi
[ "$status" -eq 0 ] || { echo "exit status $status, not 0"; exit 1; }
echo "README sample: $(wc -l <"$scratch/expected") lines, byte for byte, exit 0"
