#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Usage: lint_man.sh PAGE...
# Lints man pages with groff (all warnings) and mandoc, whichever are
# installed; any message fails.
set -u
status=0
ran=0
for page in "$@"; do
  if command -v groff >/dev/null; then
    ran=1
    out=$(groff -ww -z -man "$page" 2>&1)
    [ -z "$out" ] && echo "groff -ww: $page clean" || { echo "$out"; status=1; }
  fi
  if command -v mandoc >/dev/null; then
    ran=1
    out=$(mandoc -T lint -W warning "$page" 2>&1)
    [ -z "$out" ] && echo "mandoc -T lint: $page clean" || { echo "$out"; status=1; }
  fi
done
[ "$ran" -eq 1 ] || { echo "neither groff nor mandoc is installed"; exit 1; }
exit "$status"
