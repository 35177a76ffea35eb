#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The inspect-token developers
# SPDX-License-Identifier: MIT
# The disassembly checks' controls: each check, fed a listing and a
# symbol list that hold the faults it must find (fixtures/faults.listing
# and faults.symbols), must fail and name each one, and must not name what
# it allows. Among them: a jne behind a bnd prefix in a function that a
# row's function calls, aarch64's b.ne, cbz and tbnz, a vector register
# spilled, a VEX instruction outside an AVX2 row, a row's function missing
# from the library; allowed, the stack protector's branch, the burner's
# loop, the spills of rows that burn their frames and of code that a row
# whose frames are public reaches, whoever else calls it.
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
symbols=$here/fixtures/faults.symbols
out=$("$here/check_no_branches.sh" "$objdump" fixture "$symbols" 2>&1)
expect no_branches "$out" $? "jne 1118" "b.ne" "cbz" "tbnz" "jae" "!jne    1114" "!tarnel_burn_stack" \
  "!portable_decrypt"
out=$("$here/check_no_spills.sh" "$objdump" fixture "$symbols" 2>&1)
expect no_spills "$out" $? "movaps %xmm3,(%rsp)" "%xmm17" "decode_ssse3<" \
  "parse_decoded<(tarnel::AesBackend)2>(char const*, unsigned char const*, unsigned char*): movdqa" \
  "!movups %xmm1,(%rsp)" "!movaps %xmm2,(%rsp)" "!movups %xmm0,(%rcx)" "!decode_without_residue"
out=$("$here/check_instruction_sets.sh" "$objdump" fixture "$symbols" 2>&1)
expect instruction_sets "$out" $? "vpxor  %xmm0,%xmm0,%xmm0" "vmovdqu (%rsi)" "pxor   %xmm2,%xmm2" \
  "crc16_portable(unsigned char const*, unsigned long): aesdec" \
  "crc16_portable(unsigned char const*, unsigned long): pclmullqlqdq" \
  "parse_ssse3<(tarnel::aes_ni::Schedule)1>(char const*, unsigned char const*, unsigned char*): aeskeygenassist" \
  "Ssse3Assist runs no aeskeygenassist" "Ssse3Enclast runs no aesenclast" \
  "Ssse3Enclast runs aeskeygenassist" "decode_ssse3<" "!decode_avx2" "!Avx2Assist" "!Avx2Enclast" \
  "!tarnel_burn_stack" "!crc16_pclmul"
exit "$failed"
