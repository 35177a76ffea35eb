#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Reads the disassembly of the library's x86-64 AES-NI code (the backend
# and the fused paths of tarnel_parse, which hold round keys) and fails if
# any of its instructions moves a vector register to or from the stack: a
# round key spilled there. The residue test sees what is left on the
# stack; this sees every spill, whether or not a later write covers it.
# Usage: check_no_spills.sh OBJDUMP LIBRARY
set -euo pipefail
objdump=$1
library=$2

listing=$("$objdump" -d -C --no-show-raw-insn "$library")
# Each function whose name is one of these, to the blank line after it.
functions=$(awk '
  /^[0-9a-f]+ <.*>:$/ {
    on = ($0 ~ /parse_ssse3<|parse_avx2<|tarnel::aes_ni_decrypt\(/)
    if (on) { count++; print "function " $0 }
    next
  }
  on && NF == 0 { on = 0 }
  on { print }
  END { print "count " count }
' <<<"$listing")

count=$(sed -n 's/^count //p' <<<"$functions")
if [ "${count:-0}" -lt 5 ]; then
  echo "found ${count:-0} of the 5 functions (the backend and four fused paths): nothing checked"
  exit 1
fi
spills=$(grep -E '%[xyz]mm[0-9]+.*\(%r[sb]p\)|\(%r[sb]p\).*%[xyz]mm[0-9]+' <<<"$functions" || true)
if [ -n "$spills" ]; then
  echo "vector registers to or from the stack:"
  echo "$spills"
  exit 1
fi
echo "no vector register reaches the stack in $count functions"
grep '^function' <<<"$functions" | sed 's/^function [0-9a-f]* /  /'
