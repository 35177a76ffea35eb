# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Fails where OBJECT (the library's code joined, and BearSSL's) calls a
# runtime that instrumentation adds: each such call in the code that holds
# a secret saves or passes it, and each counter's address follows the
# branch it counts. Names the flag that adds it.
# Usage: cmake -DOBJECT=<file> -DNM=<nm> -P check_uninstrumented.cmake
execute_process(COMMAND ${NM} -u ${OBJECT} OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} -u ${OBJECT} failed")
endif()
set(families
  "__gcov_|--coverage or -fprofile-arcs or -fprofile-generate"
  "__llvm_profile_|__llvm_gcov|-fprofile-instr-generate or -fprofile-generate"
  "__cyg_profile_func_|-finstrument-functions"
  "__(add|sub|mul|neg)v[sdt]i[23]|-ftrapv"
  "__safestack_|-fsanitize=safe-stack"
  "mcount|__fentry__|-pg")
foreach(family IN LISTS families)
  string(REGEX REPLACE "\\|[^|]*$" "" pattern "${family}")
  string(REGEX REPLACE "^.*\\|" "" flag "${family}")
  if(undefined MATCHES "[ \n](${pattern})[^\n]*")
    message(FATAL_ERROR "libtarnel's code calls ${CMAKE_MATCH_0}, which ${flag} adds: the "
      "library's code must not be built with it (pass it to the rest alone, or leave it out)")
  endif()
endforeach()
