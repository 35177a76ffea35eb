#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The inspect-token developers
# SPDX-License-Identifier: MIT
# Writes the symbol list that the disassembly checks read: path_symbols's
# lines (every function of every row of the library's tables, and its
# row's facts), each offset turned into the function's name as nm reads
# it from path_symbols itself, demangled as objdump -C prints it. A
# function with more than one name (an alias) has them all, joined by
# " | ". Fails where an offset names no function.
# Usage: list_symbols.sh NM PATH_SYMBOLS [RUNNER ...] (RUNNER: what runs a
# program of the target, an emulator's command line, or none)
set -euo pipefail
nm=$1
helper=$2
shift 2

rows=$("$@" "$helper")
"$nm" -C --defined-only "$helper" | awk -v rows="$rows" '
  function value(hex,   i, n) {
    n = 0
    hex = tolower(hex)
    for (i = 1; i <= length(hex); i++) { n = n * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1 }
    return n
  }
  $2 ~ /^[TtWi]$/ {
    name = $0
    sub(/^[0-9a-fA-F]+ [A-Za-z] /, "", name)
    at = value($1)
    if (!(at in names)) {
      names[at] = name
    } else if (index(" | " names[at] " | ", " | " name " | ") == 0) {
      names[at] = names[at] " | " name
    }
    if (name == "path_symbols_anchor") { anchor = at }
  }
  END {
    if (anchor == "") { print "list_symbols: no path_symbols_anchor in the program" > "/dev/stderr"; exit 1 }
    n = split(rows, lines, "\n")
    for (i = 1; i <= n; i++) {
      if (split(lines[i], f, "\t") != 7) { continue }
      at = anchor + f[7]
      if (!(at in names)) {
        print "list_symbols: no function at offset " f[7] " (" f[1] " " f[2] " " f[3] ")" > "/dev/stderr"
        failed = 1
        continue
      }
      print f[1] "\t" f[2] "\t" f[3] "\t" f[4] "\t" f[5] "\t" f[6] "\t" names[at]
    }
    exit failed
  }
'
