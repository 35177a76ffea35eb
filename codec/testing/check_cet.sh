#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# For an x86 build with control-flow protection (-fcf-protection): the
# library must carry the IBT and SHSTK marks, which the link sets
# explicitly because BearSSL's objects in Debian's libbearssl.a carry none.
# That is sound only if no indirect branch can land in a function without
# an endbr: so every function whose address the library takes (a
# relocation of its data, or an lea in its code) must start with one.
# Direct calls and returns need none.
# Usage: check_cet.sh READELF OBJDUMP LIBRARY ARCHIVE   (ARCHIVE: libtarnel.a,
#                                                    its marks alone read)
set -euo pipefail
readelf=$1
objdump=$2
library=$3
archive=$4

for file in "$library" "$archive"; do
  "$readelf" -n "$file" | grep -q 'x86 feature: IBT, SHSTK' ||
    { echo "$file: no IBT and SHSTK marks"; "$readelf" -n "$file"; exit 1; }
done

listing=$("$objdump" -d --no-show-raw-insn "$library")
# BearSSL's init functions store a vtable of its own in their context,
# whose function pointers the library never calls (it calls BearSSL's
# functions by name). Those pointers are sound without an endbr as long
# as no code of the library's reads a vtable and no BearSSL function
# branches indirectly, which this checks too.
vtables=$(nm -S "$library" | awk '$NF ~ /_vtable$/ { print $1, $2 }')
# Addresses taken: RELATIVE relocations' addends outside the vtables, and
# lea's targets.
taken=$({
  "$readelf" -rW "$library" | awk -v vtables="$vtables" '
    BEGIN {
      n = split(vtables, v, "\n")
      for (i = 1; i <= n; i++) { split(v[i], f, " "); from[i] = strtonum("0x" f[1]); size[i] = strtonum("0x" f[2]) }
    }
    $3 ~ /_RELATIVE$/ {
      at = strtonum("0x" $1)
      for (i = 1; i <= n; i++) if (at >= from[i] && at < from[i] + size[i]) next
      print $NF
    }'
  awk '$2 == "lea" && $0 ~ /# [0-9a-f]+ </ && $0 !~ /_vtable>/ { for (i = 1; i <= NF; i++) if ($i == "#") print $(i + 1) }' \
    <<<"$listing"
} | sed 's/^0x//; s/^0*//' | sort -u)
# Functions' first instructions; the vtables' readers; BearSSL's indirect
# branches.
report=$(awk -v taken="$taken" '
  BEGIN { n = split(taken, t, "\n"); for (i = 1; i <= n; i++) want[t[i]] = 1 }
  /^[0-9a-f]+ <.*>:$/ {
    address = $1; sub(/^0*/, "", address)
    name = $2; first = 1; count++
    bearssl = (name ~ /^<br_/)
    next
  }
  NF < 2 { next }
  first {
    first = 0
    if ((address in want) && $2 !~ /^endbr(64|32)$/) print "taken, no endbr: " name " " $2
  }
  !bearssl && /_vtable>/ { print "reads a vtable: " name " " $0 }
  bearssl && ($2 ~ /^(call|jmp|notrack)/) && $3 ~ /^\*/ { print "branches indirectly: " name " " $0 }
  END { if (count < 20) print "only " count " functions read" }' <<<"$listing")
if [ -n "$report" ]; then
  echo "$report"
  exit 1
fi
echo "IBT and SHSTK marked; every function whose address is taken starts with endbr"
