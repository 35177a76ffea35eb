#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The inspect-token developers
# SPDX-License-Identifier: MIT
# The disassembly checks' controls: each check, fed a listing that holds
# one fault of each kind it must find (fixtures/faults.listing: a jne
# behind a bnd prefix, aarch64's b.ne, cbz and tbnz, a vector register
# spilled, a VEX instruction outside an AVX2 path), must fail and name each
# one, and must not name the stack protector's branch, which it allows.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
objdump=$here/fixtures/listing_objdump.sh
failed=0
expect() {
  local name=$1 out=$2 status=$3
  shift 3
  if [ "$status" -eq 0 ]; then
    echo "FAIL $name: passed the faults' listing"
    failed=1
  fi
  local want
  for want in "$@"; do
    if [[ $want == !* ]]; then
      if grep -qF -- "${want#!}" <<<"$out"; then
        echo "FAIL $name: named ${want#!}"
        failed=1
      fi
    elif ! grep -qF -- "$want" <<<"$out"; then
      echo "FAIL $name: did not name $want"
      failed=1
    fi
  done
  [ "$failed" -eq 0 ] && echo "ok   $name: fails, naming each fault"
}
out=$("$here/check_no_branches.sh" "$objdump" fixture '<tarnel::(aes_ni|armv8)_decrypt\(' 2 2>&1)
expect no_branches "$out" $? "jne 1014" "b.ne" "cbz" "tbnz" "!jne    1010"
out=$("$here/check_no_spills.sh" "$objdump" fixture 2>&1)
expect no_spills "$out" $? "movaps %xmm3,(%rsp)" "!movups %xmm1,(%rsp)"
out=$("$here/check_instruction_sets.sh" "$objdump" fixture 2>&1)
expect instruction_sets "$out" $? "vpxor  %xmm0,%xmm0,%xmm0" "!decode_avx2"
exit "$failed"
