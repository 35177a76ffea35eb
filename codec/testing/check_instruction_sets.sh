#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Reads the disassembly of the x86-64 library and fails where a function
# runs an instruction set that the rows of the tables reaching it
# (disassembly.awk) do not all need, each row by what it needs and
# prefers:
#
# - a VEX or EVEX instruction outside the code of rows that need AVX2:
#   the rest of the library runs on CPUs without AVX, where it would be
#   SIGILL. PCLMULQDQ and the AES instructions likewise, outside rows that
#   need them: a CPU may have AES-NI without PCLMULQDQ.
# - a legacy-SSE vector instruction in the code of a row that needs AVX2:
#   each switch between the two encodings, with the upper halves dirty,
#   costs a state transition on Intel's CPUs (or a false dependency on
#   every later one).
# - AESKEYGENASSIST outside an AES backend's code and the rows that
#   prefer an AMD CPU, and a row of either key schedule without its
#   instruction: a row that prefers AMD's CPUs runs AESKEYGENASSIST, fast
#   there and slow on Intel's; the row that every other CPU gets in its
#   place (the next with the same needs) runs AESENCLAST and not it.
# Usage: check_instruction_sets.sh OBJDUMP LIBRARY SYMBOLS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

report=$("$here/disassembly.sh" "$@" | awk -F '\t' '
  function has(list, feature) { return ("," list ",") ~ ("," feature ",") }
  $1 == "E" {
    if ($6 ~ /never/) { next }
    if (!$9) { print "missing: " $3 " " $4 " (" $5 "): " $10; next }
    entries[++count] = $2
    table[$2] = $3; name[$2] = $4; role[$2] = $5; needs[$2] = $6; prefers[$2] = $7
    next
  }
  $1 == "R" {
    if (!($2 in needs)) { next }
    e = $2; f = $3
    reaches[e, f] = 1
    rows[f] = rows[f] ? rows[f] ", " name[e] : name[e]
    reached[f] = 1
    for (k = split("avx2 aesni pclmul", fs, " "); k > 0; k--) {
      if (!has(needs[e], fs[k])) { lacks[f, fs[k]] = 1 } else { wants[f, fs[k]] = 1 }
    }
    if (table[e] == "AesBackend" || has(prefers[e], "amd")) { assist_ok[f] = 1 }
    next
  }
  $1 == "I" {
    f = $2; mnemonic = $4; line = $5
    vector = (line ~ /%[xyz]mm[0-9]/)
    avx = reached[f] && !((f, "avx2") in lacks)
    if (!avx && (mnemonic ~ /^vzero/ || (vector && mnemonic ~ /^v/))) { print "vex: " f ": " line }
    if ((f, "avx2") in wants && vector && mnemonic !~ /^v/) { print "sse: " f ": " line }
    if (mnemonic ~ /^v?aes/ && !(reached[f] && !((f, "aesni") in lacks))) { print "aes: " f ": " line }
    if (mnemonic ~ /^v?pclmul/ && !(reached[f] && !((f, "pclmul") in lacks))) { print "pclmul: " f ": " line }
    if (mnemonic ~ /^v?aeskeygenassist$/) {
      if (!(f in assist_ok)) { print "assist: " f ": " line }
      assist[f] = 1
    }
    if (mnemonic ~ /^v?aesenclast$/) { enclast[f] = 1 }
  }
  # Whether entry e reaches a function that runs what runs[] marks.
  function reaches_any(e, marks,   f) {
    for (f in reached) { if ((e, f) in reaches && f in marks) { return 1 } }
    return 0
  }
  END {
    for (i = 1; i <= count; i++) {
      e = entries[i]
      if (role[e] != "function" || !has(prefers[e], "amd")) { continue }
      if (!reaches_any(e, assist)) { print "schedule: " table[e] " " name[e] " runs no aeskeygenassist" }
      other = 0
      for (j = i + 1; j <= count && !other; j++) {
        o = entries[j]
        if (table[o] == table[e] && role[o] == "function" && needs[o] == needs[e] && !has(prefers[o], "amd")) { other = o }
      }
      if (!other) { print "schedule: " table[e] " " name[e] " has no row for the other CPUs"; continue }
      if (!reaches_any(other, enclast)) { print "schedule: " table[other] " " name[other] " runs no aesenclast" }
      if (reaches_any(other, assist)) { print "schedule: " table[other] " " name[other] " runs aeskeygenassist" }
    }
    for (f in reached) { functions++ }
    print "count " functions + 0
  }
')

. "$here/findings.sh"
findings "$report" "$2" "each function runs what its rows need" \
  vex:"VEX or EVEX instructions outside the rows that need AVX2" \
  sse:"legacy-SSE vector instructions in a row that needs AVX2" \
  aes:"AES instructions outside the rows that need AES-NI" \
  pclmul:"PCLMULQDQ outside the rows that need it" \
  assist:"AESKEYGENASSIST outside the AES backends and the rows that prefer AMD" \
  schedule:"rows that do not run their key schedule's instruction"
