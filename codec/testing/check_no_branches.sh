#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Fails if a function of the hardware AES backends has a conditional
# branch: each takes a key and a block of fixed size and nothing public to
# branch on, so any branch in one would follow a secret. Every function
# whose demangled name matches PATTERN is read (the ciphers and the
# wrappers that wipe after them, on every target), and at least COUNT of
# them must be found. This is the constant-flow check for targets where
# valgrind cannot run (qemu-user). The one branch allowed is the stack
# protector's, whose target calls __stack_chk_fail: it compares the
# canary, not a secret.
# Usage: check_no_branches.sh OBJDUMP LIBRARY PATTERN COUNT [EXCEPT] (awk
# regular expressions over the demangled names: the functions that match
# PATTERN and not EXCEPT)
set -euo pipefail
objdump=$1
library=$2
pattern=$3
least=$4
except=${5:-}

listing=$("$objdump" -d -C --no-show-raw-insn "$library")
report=$(awk -v pattern="$pattern" -v except="$except" '
  /^[0-9a-f]+ <.*>:$/ {
    on = ($0 ~ pattern && (except == "" || $0 !~ except))
    if (on) { found++; name = $0 }
    next
  }
  !on || NF == 0 { on = 0; next }
  {
    address = $1
    sub(/:$/, "", address)
    line = $0
    sub(/^ *[0-9a-f]+:[ \t]*/, "", line)
    # The mnemonic past any prefix that objdump prints before it: bnd
    # (MPX, and branch marks under CET), notrack, rep and lock, segments,
    # data16.
    while (line ~ /^(bnd|notrack|rep|repz|repe|repnz|repne|lock|cs|ds|es|ss|fs|gs|data16|addr32)[ \t]+/) {
      sub(/^[a-z0-9]+[ \t]+/, "", line)
    }
    at[address] = line
    split(line, parts, /[ \t]+/)
    mnemonic = parts[1]
    # x86 jcc, and AArch64 b.cond, cbz/cbnz, tbz/tbnz.
    if ((mnemonic ~ /^j/ && mnemonic != "jmp") || mnemonic ~ /^(b\.[a-z]+|cbn?z|tbn?z)$/) {
      target = parts[2]
      if (mnemonic ~ /^(cbn?z)$/) { target = parts[3] }
      if (mnemonic ~ /^(tbn?z)$/) { target = parts[4] }
      sub(/^0x/, "", target)
      sub(/,$/, "", target)
      branches[address] = target
      owner[address] = name
    }
  }
  END {
    print "count " found + 0
    for (b in branches) {
      t = branches[b]
      if (!(t in at) || at[t] !~ /__stack_chk_fail/) { print "branch: " owner[b] " " at[b] }
    }
  }
' <<<"$listing")

count=$(sed -n 's/^count //p' <<<"$report")
if [ "$count" -lt "$least" ]; then
  echo "$count functions match '$pattern' in $library ($least at the least): nothing checked"
  exit 1
fi
branches=$(sed -n 's/^branch: //p' <<<"$report")
if [ -n "$branches" ]; then
  echo "conditional branches:"
  echo "$branches"
  exit 1
fi
echo "no conditional branch in $count functions of the hardware AES backends"
