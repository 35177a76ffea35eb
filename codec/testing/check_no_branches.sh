#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Fails if a hardware AES backend's decrypt has a conditional branch: it
# takes a key and a block of fixed size and nothing public to branch on,
# so any branch in it would follow a secret. This is the constant-flow
# check for targets where valgrind cannot run (qemu-user). The one branch
# allowed is the stack protector's, whose target calls __stack_chk_fail:
# it compares the canary, not a secret.
# Usage: check_no_branches.sh OBJDUMP LIBRARY FUNCTION (as demangled, e.g.
# tarnel::armv8_decrypt)
set -euo pipefail
objdump=$1
library=$2
function=$3

listing=$("$objdump" -d -C --no-show-raw-insn "$library")
report=$(awk -v function_name="$function(" '
  /^[0-9a-f]+ <.*>:$/ {
    on = (index($0, "<" function_name) != 0)
    if (on) { found = 1 }
    next
  }
  !on || NF == 0 { on = 0; next }
  {
    address = $1
    sub(/:$/, "", address)
    line = $0
    sub(/^ *[0-9a-f]+:[ \t]*/, "", line)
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
    }
  }
  END {
    if (!found) { print "missing"; exit }
    for (b in branches) {
      t = branches[b]
      if (!(t in at) || at[t] !~ /__stack_chk_fail/) { print "branch: " at[b] }
    }
  }
' <<<"$listing")

if [ "$report" = missing ]; then
  echo "$function: not in $library: nothing checked"
  exit 1
fi
if [ -n "$report" ]; then
  echo "$function has conditional branches:"
  sed 's/^branch: //' <<<"$report"
  exit 1
fi
echo "$function: no conditional branch"
