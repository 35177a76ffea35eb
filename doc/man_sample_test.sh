#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The inspect-token developers
# SPDX-License-Identifier: MIT
# Usage: man_sample_test.sh PAGE TOOL...
# Reads the example out of the manual page's EXAMPLES section (its .EX
# block, roff's escapes undone): the command line, the report, then
# "$ echo $?" and the status. Runs TOOL (after an emulator and its options
# for a cross build) on the command line's key and token, and requires the
# same report, line for line, and status, so that the page cannot drift
# from the tool. Each line is compared less its trailing spaces, which roff
# does not keep (the byte lines' last space); readme_sample_test.sh holds
# the README's sample to every byte.
set -euo pipefail
page=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

awk '
  /^\.SH EXAMPLES/ { section = 1; next }
  section && /^\.EX/ { inside = 1; next }
  inside && /^\.EE/ { exit }
  inside { print }' "$page" | sed 's/\\-/-/g; s/\\e/\\/g' >"$scratch/block"

# The command, continued across lines that end in a backslash.
command=$(awk '
  NR == 1 { line = $0 }
  NR > 1 && continued { line = line " " $0 }
  { continued = sub(/ \\$/, "", line) }
  !continued { print line; exit }' "$scratch/block")
read -r prompt program key token extra <<<"$command"
if [ "$prompt" != '$' ] || [ "$program" != inspect-token ] || [ -z "$token" ] ||
  [ -n "${extra:-}" ]; then
  echo "no example command in $page: $command"
  exit 1
fi
# The report: the lines after the command up to "$ echo $?"; then the status.
awk 'started && /^\$ echo \$\?$/ { exit }
  started { print }
  !started && !/ \\$/ { started = 1 }' "$scratch/block" >"$scratch/expected"
want_status=$(awk 'found { print; exit } /^\$ echo \$\?$/ { found = 1 }' "$scratch/block")
[ -s "$scratch/expected" ] && [ -n "$want_status" ] || {
  echo "no report and status after the command in $page"
  exit 1
}

status=0
"$@" "$key" "$token" >"$scratch/output" || status=$?
sed 's/ *$//' "$scratch/output" >"$scratch/actual"
if ! cmp -s "$scratch/expected" "$scratch/actual"; then
  echo "the manual page's example differs from the tool's output:"
  diff -u "$scratch/expected" "$scratch/actual" | cat -A
  exit 1
fi
[ "$status" -eq "$want_status" ] || { echo "exit status $status, not $want_status"; exit 1; }
echo "manual page example: $(wc -l <"$scratch/expected") lines, line for line, exit $status"
