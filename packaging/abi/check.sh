#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Usage: check.sh LIBRARY [--update]
# Compares the ABI of LIBRARY (a libtarnel.so.0 built with debug info, for
# x86-64) with the stored baseline, libtarnel.so.0.abi beside this script,
# through libabigail's abidiff: a change of a function, a type, a size or a
# symbol version fails until the baseline is updated on purpose, with
# --update, in the same commit as the change.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
library=$1
baseline=$here/libtarnel.so.0.abi
dump() {
  abidw --header-file "$here/../../include/tarnel.h" --drop-private-types --no-show-locs --no-corpus-path \
    --no-comp-dir-path --short-locs --out-file "$1" "$library"
}
if [ "${2:-}" = --update ]; then
  dump "$baseline"
  echo "abi: baseline updated from $library"
  exit 0
fi
status=0
abidiff "$baseline" "$library" || status=$?
if [ "$status" -ne 0 ]; then
  echo "abi: $library differs from the baseline (abidiff status $status);"
  echo "if the change is meant, run: bash packaging/abi/check.sh $library --update"
  exit 1
fi
echo "abi: $library matches the baseline"
