#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Runs inspect-token under valgrind memcheck over the cases that reach every
# path (a well-formed token, an ill-formed one, an overlong one, the usage
# block, printf directives in the arguments) and fails on any memcheck error
# or on any heap allocation at all.
set -u
tool=$1
. "$(dirname "$0")/../testing/sample.env"
key=$sample_key
good=$sample_token
bad=c${good:1}  # one character changed: fails its checksum

failed=0
check() {
  local name=$1
  shift
  local log
  log=$(valgrind --error-exitcode=99 --leak-check=full "$tool" "$@" 2>&1 >/dev/null)
  local rc=$?
  if [ "$rc" -eq 99 ] || ! grep -q 'total heap usage: 0 allocs, 0 frees' <<<"$log" ||
     ! grep -q 'ERROR SUMMARY: 0 errors' <<<"$log"; then
    echo "FAIL $name (exit $rc)"
    echo "$log"
    failed=1
  else
    echo "ok   $name: 0 allocs, 0 errors (exit $rc)"
  fi
}

check well-formed "$key" "$good"
check ill-formed "$key" "$bad"
check overlong "$key" "vvvvvvvv$good"
check usage
check key-error "${key}0" "$good"
check printf-directives '%n%s%x%n%s%x%n%s%x%n%s%x%n%s%x%n' "%n%s%x%p$good"
exit "$failed"
