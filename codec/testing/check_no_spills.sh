#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Reads the disassembly of the library's own x86-64 code (every function
# of the tarnel namespace and every tarnel_ operation: the decoders, the
# encoder, the checksum, the AES-NI backend and the paths of tarnel_parse)
# and fails on either of two things in any of them:
#
# - an instruction that moves a vector register to or from the stack: a
#   secret spilled there, whether or not a later write covers it. Storing
#   a register that the function has just zeroed (a wipe, a burn) or
#   loaded with a constant of the library's (a compiler's pattern for
#   locals under -ftrivial-auto-var-init=pattern) is not a spill.
# - a mask register (k0-7) or a vector register above 15: AVX-512 state,
#   which nothing in the library clears, so that a secret held there
#   would stay after the call.
#
# Left out of the first, as the symbol list says (path_symbols.cpp):
# - the code that only rows that burn their frames reach (the tables'
#   BURN, disassembly.awk), which keeps state there by design and whose
#   burn overwrites it: the portable backend, BearSSL's bitsliced AES that
#   it runs, and tarnel_verify's verdict, whose block lies in its frame (the
#   paths write it there);
# - the code that a row whose frames hold only public values reaches: the
#   baseline decoders, whose code for a text's last, partial chunk clang
#   spills (shift counts and masks that follow the text's length).
# What both leave is compared by the residue test.
# Usage: check_no_spills.sh OBJDUMP LIBRARY SYMBOLS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

report=$("$here/disassembly.sh" "$@" | awk -F '\t' '
  function reset(   r) { for (r in zero) delete zero[r] }
  $1 == "E" {
    if ($6 ~ /never/) { next }
    if (!$9) { print "missing: " $3 " " $4 " (" $5 "): " $10 }
    burns[$2] = $8 > 0
    public[$2] = $5 == "public_spills"
    next
  }
  $1 == "R" {
    if (!($2 in burns)) { next }
    reached[$3] = 1
    if (public[$2]) { public_code[$3] = 1 } else if (!burns[$2]) { unburned[$3] = 1 }
    next
  }
  $1 == "F" {
    name = $2
    on = name ~ /tarnel/ || name in reached
    spills = !(name in public_code) && (!(name in reached) || name in unburned)
    if (on) { count++; reset() }
    next
  }
  $1 != "I" || !on { next }
  {
    mnemonic = $4
    line = $5
    if (line ~ /%k[0-7]([^0-9]|$)|%[xyz]mm(1[6-9]|2[0-9]|3[01])([^0-9]|$)/) {
      print "wide: " name ": " line
    }
    # The operands, AT&T order: the destination is the last.
    operands = substr(line, length(mnemonic) + 1)
    gsub(/[ \t]/, "", operands)
    stack = (operands ~ /\(%r[sb]p/)
    if (match(operands, /%[xyz]mm[0-9]+$/)) {
      dst = substr(operands, RSTART + 1, RLENGTH - 1)
      sub(/^[xyz]/, "", dst)
      if (stack && spills) { print "spill: " name ": " line }
      # A zeroing idiom (the same register XORed with itself), or a move
      # from the read-only data of the library, addressed from rip.
      src = operands
      gsub(/%[xyz]mm/, "mm", src)
      k = split(src, regs, ",")
      zero[dst] = (mnemonic ~ /^v?p?xor(ps|pd|d|q)?$/ && k >= 2 && regs[1] == regs[k] && regs[k - 1] == regs[k]) ||
        (mnemonic ~ /^v?mov(aps|ups|dqa|dqu|apd|upd|q|d)$/ && k == 2 && regs[1] ~ /\(%rip\)$/)
    } else if (stack && match(operands, /^%[xyz]mm[0-9]+,/)) {
      reg = substr(operands, RSTART + 2, RLENGTH - 3)
      if (spills && !zero[reg]) { print "spill: " name ": " line }
    }
  }
  END { print "count " count + 0 }
')

. "$here/findings.sh"
findings "$report" "$2" "no vector register reaches the stack, and none past xmm/ymm15" \
  spill:"vector registers to or from the stack" \
  wide:"mask registers or vector registers above 15, which nothing clears"
