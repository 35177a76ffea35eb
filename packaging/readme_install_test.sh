#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Runs the README's Install commands as they stand there, into a scratch
# prefix in place of /usr/local, runs the installed tool, then the
# README's commands that remove the install, and checks that nothing is
# left, neither a file nor a directory that the install made; that the
# whole install writes each file once; and the same removal after an
# install of each component alone. Run as root from anywhere in the tree (the commands run ldconfig).
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The indented block of the README whose first line is $1.
block() {
  first="    $1" awk '$0 == ENVIRON["first"] { on = 1 } on && /^$/ { exit } on { sub(/^    /, ""); print }' README.md
}
install=$(block 'prefix=/usr/local s=$([ "$(id -u)" -eq 0 ] || echo sudo)')
remove=$(block 's=$([ "$(id -u)" -eq 0 ] || echo sudo)')
if [ -z "$install" ] || [ -z "$remove" ]; then
  echo "README: no Install or removal commands found"
  exit 1
fi
install=${install/prefix=\/usr\/local/prefix=$scratch}
# Nothing left of the install after the removal.
removed() {
  bash -euo pipefail -c "$remove"
  left=$(find "$scratch" -mindepth 1)
  if [ -n "$left" ]; then
    printf 'left after the removal%s:\n%s\n' "$1" "$left"
    exit 1
  fi
}
bash -euo pipefail -c "$install" >"$scratch.log"
twice=$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$scratch.log" | sort | uniq -d)
rm -f "$scratch.log"
[ -z "$twice" ] || { printf 'installed twice:\n%s\n' "$twice"; exit 1; }
. testing/sample.env
"$scratch/bin/inspect-token" "$sample_key" "$sample_token" >/dev/null
for file in lib/libtarnel.a include/tarnel.h share/man/man3/tarnel.3 \
  share/doc/inspect-token/LICENSE share/doc/inspect-token/LICENSE.BearSSL; do
  [ -e "$scratch/$file" ] || { echo "not installed: $file"; exit 1; }
done
removed ""
for component in Runtime Development; do
  bash -euo pipefail -c "${install/--prefix \"\$prefix\"/--prefix \"\$prefix\" --component $component}" \
    >/dev/null
  [ -e "$scratch/share/doc/inspect-token/LICENSE" ] || { echo "$component: no licence"; exit 1; }
  removed " of the $component component"
done
echo "README Install: installed whole and by component, ran, removed" \
  "($(echo "$install" | wc -l) + $(echo "$remove" | wc -l) commands)"
