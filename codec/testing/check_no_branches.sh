#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Fails if the code of a hardware AES backend, or of tarnel_verify's
# verdict, has a conditional branch: each takes a key and a block of
# fixed size and nothing public to branch on, so any branch in one would
# follow a secret. The code is read from the tables: each row of the AES
# backends' that needs a CPU feature and has code on this target (not
# the portable one, whose BearSSL code loops on public counts), the
# verdict, and every function that they call (disassembly.awk). This is
# the constant-flow check for targets where valgrind cannot run
# (qemu-user). The one branch allowed is the stack protector's, whose
# target calls __stack_chk_fail: it compares the canary, not a secret.
# Usage: check_no_branches.sh OBJDUMP LIBRARY SYMBOLS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

report=$("$here/disassembly.sh" "$@" | awk -F '\t' '
  $1 == "E" {
    code = $6 !~ /never/
    wanted[$2] = code && (($3 == "AesBackend" && $6 != "-") || $5 == "verdict")
    if (wanted[$2] && !$9) { print "missing: " $3 " " $4 " (" $5 "): " $10 }
    next
  }
  $1 == "R" { if (wanted[$2]) { read[$3] = 1 } next }
  $1 == "F" { if ($2 in read) { count++ } next }
  $1 == "I" {
    at[$3] = $5
    mnemonic = $4
    if (!($2 in read)) { next }
    # x86 jcc, and AArch64 b.cond, cbz/cbnz, tbz/tbnz.
    if ((mnemonic ~ /^j/ && mnemonic != "jmp") || mnemonic ~ /^(b\.[a-z]+|cbn?z|tbn?z)$/) {
      n = split($5, parts, /[ \t,]+/)
      target = parts[2]
      if (mnemonic ~ /^cbn?z$/) { target = parts[3] }
      if (mnemonic ~ /^tbn?z$/) { target = parts[4] }
      sub(/^0x/, "", target)
      branches[$3] = target
      owner[$3] = $2
    }
  }
  END {
    print "count " count + 0
    for (b in branches) {
      t = branches[b]
      if (!(t in at) || at[t] !~ /__stack_chk_fail/) { print "branch: " owner[b] ": " at[b] }
    }
  }
')

. "$here/findings.sh"
findings "$report" "$2" "no conditional branch in the hardware AES backends and the verdict" \
  branch:"conditional branches"
