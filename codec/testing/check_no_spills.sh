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
# Left out of the first: BearSSL's bitsliced AES and the portable backend
# that runs it, which keep their state in their frames by design (their
# caller burns those frames), and the baseline decoder, whose code for a
# text's last, partial chunk clang spills at -O3: shift counts and masks
# that follow the text's length, which is public. What it leaves is
# compared at every length by the residue test. And tarnel_verify's
# verdict on the chosen paths, whose block lies in its frame by design
# (the paths write it there), which it wipes and its caller burns.
# Usage: check_no_spills.sh OBJDUMP LIBRARY
set -euo pipefail
objdump=$1
library=$2

listing=$("$objdump" -d -C --no-show-raw-insn "$library")
report=$(awk '
  function reset(   r) { for (r in zero) delete zero[r] }
  /^[0-9a-f]+ <.*>:$/ {
    on = ($0 ~ /tarnel/ && $0 !~ /tarnel::portable_decrypt\(/)
    spills = ($0 !~ /decode_without_residue<|decode_baseline<|tarnel::verify_block\(/)
    if (on) { count++; name = substr($0, 1, length($0) - 1); reset() }
    next
  }
  on && NF == 0 { on = 0 }
  !on { next }
  {
    line = $0
    sub(/^ *[0-9a-f]+:[ \t]*/, "", line)
    # The mnemonic past any prefix that objdump prints before it: bnd
    # (MPX, and branch marks under CET), notrack, rep and lock, segments,
    # data16.
    while (line ~ /^(bnd|notrack|rep|repz|repe|repnz|repne|lock|cs|ds|es|ss|fs|gs|data16|addr32)[ \t]+/) {
      sub(/^[a-z0-9]+[ \t]+/, "", line)
    }
    sub(/[ \t]*#.*$/, "", line)
    if (line ~ /%k[0-7]([^0-9]|$)|%[xyz]mm(1[6-9]|2[0-9]|3[01])([^0-9]|$)/) {
      print "wide: " name ": " line
    }
    # The operands, AT&T order: the destination is the last.
    n = split(line, parts, /[ \t]+/)
    mnemonic = parts[1]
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
  END { print "count " count }
' <<<"$listing")

count=$(sed -n 's/^count //p' <<<"$report")
# The AES-NI backend, the four fused paths, the decoders, the encoder and
# the checksum at the least.
if [ "${count:-0}" -lt 12 ]; then
  echo "found ${count:-0} of the library's functions (12 at the least): nothing checked"
  exit 1
fi
status=0
spills=$(sed -n 's/^spill: //p' <<<"$report")
if [ -n "$spills" ]; then
  echo "vector registers to or from the stack:"
  echo "$spills"
  status=1
fi
wide=$(sed -n 's/^wide: //p' <<<"$report")
if [ -n "$wide" ]; then
  echo "mask registers or vector registers above 15, which nothing clears:"
  echo "$wide"
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "no vector register reaches the stack, and none past xmm/ymm15, in $count functions"
fi
exit "$status"
