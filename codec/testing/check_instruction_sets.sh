#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Reads the disassembly of the x86-64 library and fails where a function
# runs an instruction set that its path does not promise:
#
# - a VEX or EVEX instruction outside the AVX2 paths: the rest of the
#   library runs on CPUs without AVX, where it would be SIGILL.
# - a legacy-SSE vector instruction inside an AVX2 path: each switch
#   between the two encodings, with the upper halves dirty, costs a state
#   transition on Intel's CPUs (or a false dependency on every later one).
# - AESKEYGENASSIST outside the AES-NI backend and the paths of its own
#   schedule, and a path of either schedule without its instruction: the
#   schedules are chosen by vendor, and AESKEYGENASSIST is slow on Intel's.
# - PCLMULQDQ outside the checksum's carry-less path and tarnel_verify's
#   fused paths, which need it: a CPU may have AES-NI without it.
# Usage: check_instruction_sets.sh OBJDUMP LIBRARY
set -euo pipefail
objdump=$1
library=$2

listing=$("$objdump" -d -C --no-show-raw-insn "$library")
report=$(awk '
  /^[0-9a-f]+ <.*>:$/ {
    name = substr($0, index($0, "<"), length($0) - index($0, "<"))
    avx = (name ~ /avx2?[<(>]/)
    assist = (name ~ /\(tarnel::aes_ni::Schedule\)0>/)
    enclast = (name ~ /\(tarnel::aes_ni::Schedule\)1>/)
    backend = (name ~ /tarnel::aes_ni_decrypt\(/)
    carryless = (name ~ /tarnel::crc16_pclmul\(|tarnel::verify_avx2</)
    if (carryless) { carryless_count++ }
    if (assist || enclast) { schedules[name] = assist ? "aeskeygenassist" : "aesenclast"; seen[name] = 0 }
    if (avx) { avx_count++ }
    next
  }
  name == "" || NF == 0 { next }
  {
    line = $0
    sub(/^ *[0-9a-f]+:[ \t]*/, "", line)
    # The mnemonic past any prefix that objdump prints before it: bnd
    # (MPX, and branch marks under CET), notrack, rep and lock, segments,
    # data16.
    while (line ~ /^(bnd|notrack|rep|repz|repe|repnz|repne|lock|cs|ds|es|ss|fs|gs|data16|addr32)[ \t]+/) {
      sub(/^[a-z0-9]+[ \t]+/, "", line)
    }
    n = split(line, parts, /[ \t]+/)
    mnemonic = parts[1]
    vector = (line ~ /%[xyz]mm[0-9]/)
    if (!avx && (mnemonic ~ /^vzero/ || (vector && mnemonic ~ /^v/))) {
      print "vex: " name ": " line
    }
    if (avx && vector && mnemonic !~ /^v/) {
      print "sse: " name ": " line
    }
    if (mnemonic ~ /^v?aeskeygenassist$/ && !assist && !backend) {
      print "assist: " name ": " line
    }
    if (name in schedules && mnemonic ~ ("^v?" schedules[name] "$")) { seen[name]++ }
    if (mnemonic ~ /^v?pclmul/ && !carryless) { print "pclmul: " name ": " line }
  }
  END {
    for (f in schedules) {
      paths++
      if (seen[f] == 0) { print "schedule: " f " has no " schedules[f] }
    }
    print "avx " avx_count + 0
    print "paths " paths + 0
    print "carryless " carryless_count + 0
  }
' <<<"$listing")

avx=$(sed -n 's/^avx //p' <<<"$report")
paths=$(sed -n 's/^paths //p' <<<"$report")
carryless=$(sed -n 's/^carryless //p' <<<"$report")
# The two AVX2 decoders and parse paths, and the four fused parse paths.
if [ "$avx" -lt 4 ] || [ "$paths" -lt 4 ] || [ "$carryless" -lt 1 ]; then
  echo "found $avx AVX2 functions (4 at the least), $paths fused parse paths (4) and" \
    "$carryless carry-less checksums (1): nothing checked"
  exit 1
fi
status=0
for kind in vex:"VEX or EVEX instructions outside the AVX2 paths" \
  sse:"legacy-SSE vector instructions in an AVX2 path" \
  assist:"AESKEYGENASSIST outside its schedule" \
  schedule:"a path without the instruction of its schedule" \
  pclmul:"PCLMULQDQ outside the carry-less checksum"; do
  found=$(sed -n "s/^${kind%%:*}: //p" <<<"$report")
  if [ -n "$found" ]; then
    echo "${kind#*:}:"
    echo "$found"
    status=1
  fi
done
if [ "$status" -eq 0 ]; then
  echo "each path runs its own instruction set: $avx AVX2 functions, $paths fused parse paths," \
    "$carryless carry-less checksum"
fi
exit "$status"
