# SPDX-FileCopyrightText: 2027 The inspect-token developers
# SPDX-License-Identifier: MIT
# Sourced by the disassembly checks. findings REPORT LIBRARY WHAT KIND:TITLE
# ... prints each kind of finding in REPORT (its lines "KIND: ...") under
# its title, after the functions of the tables that LIBRARY lacks (the
# lines "missing: ..."); fails where there is any, or where the check read
# nothing (REPORT's line "count 0"); else says that WHAT holds, in so many
# functions.
findings() {
  local report=$1 library=$2 what=$3 kind found count status=0
  shift 3
  for kind in missing:"functions of the tables that are not in $library" "$@"; do
    found=$(sed -n "s/^${kind%%:*}: //p" <<<"$report")
    if [ -n "$found" ]; then
      echo "${kind#*:}:"
      echo "$found"
      status=1
    fi
  done
  count=$(sed -n 's/^count //p' <<<"$report")
  if [ "${count:-0}" -eq 0 ]; then
    echo "no function to check in $library: nothing checked"
    status=1
  elif [ "$status" -eq 0 ]; then
    echo "$what, in $count functions"
  fi
  return "$status"
}
