#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The inspect-token developers
# SPDX-License-Identifier: MIT
# The library's disassembly as the checks read it: each function, its
# instructions, and the rows of the library's tables whose code reaches
# it (disassembly.awk says how, and what it prints).
# Usage: disassembly.sh OBJDUMP LIBRARY SYMBOLS (SYMBOLS: list_symbols.sh's
# list)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
objdump=$1
library=$2
symbols=$3
listing=$("$objdump" -d -C --no-show-raw-insn "$library")
awk -f "$here/disassembly.awk" "$symbols" - <<<"$listing"
