# SPDX-FileCopyrightText: 2027 The inspect-token developers
# SPDX-License-Identifier: MIT
# Whether the library's own sources are compiled at the level their
# promises are checked at, whatever the build's flags say: the last -O of
# each one's command, -O3 in a Release build and -O2 in any other.
#   cmake -DCOMMANDS=compile_commands.json -DBUILD_TYPE=Release -P check_secret_level.cmake
if(BUILD_TYPE STREQUAL "Release")
  set(expected -O3)
else()
  set(expected -O2)
endif()
file(READ "${COMMANDS}" json)
string(JSON count LENGTH "${json}")
set(checked 0)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON file GET "${json}" ${i} file)
  if(NOT file MATCHES "/codec/(aes|common|crc16|decode|parse|verify)/[a-z0-9_]+\\.cpp$" OR file MATCHES "_test\\.cpp$")
    continue()
  endif()
  string(JSON command GET "${json}" ${i} command)
  string(REGEX MATCHALL "(^| )-O[^ ]*" levels "${command}")
  list(POP_BACK levels level)
  string(STRIP "${level}" level)
  if(NOT level STREQUAL expected)
    message(FATAL_ERROR "${file} is compiled at '${level}', not ${expected} (${BUILD_TYPE})")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
if(checked LESS 10)
  message(FATAL_ERROR "only ${checked} of the library's sources in ${COMMANDS}")
endif()
message(STATUS "${checked} of the library's sources at ${expected}")
