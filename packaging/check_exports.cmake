# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Checks that LIB has the SONAME libtarnel.so.0 and that its dynamic symbol
# table defines exactly the six codec operations, the five of 0.1.0 under
# the version node TARNEL_0 and tarnel_verify under TARNEL_0.2.
# With STATIC (and NM, the target's nm) it checks instead that the archive
# STATIC defines those six as its only global symbols.
set(expected tarnel_crc16 tarnel_hex_decode tarnel_modhex_decode tarnel_modhex_encode
  tarnel_parse tarnel_verify)
if(STATIC)
  execute_process(COMMAND ${NM} -g --defined-only ${STATIC} OUTPUT_VARIABLE symbols
    RESULT_VARIABLE rc)
  string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" lines "${symbols}")
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
    # The 32-bit x86 compiler's hidden thunks, kept global on purpose.
    if(NOT name MATCHES "^__x86\\.get_pc_thunk\\.")
      list(APPEND names ${name})
    endif()
  endforeach()
  list(SORT names)
  if(NOT rc EQUAL 0 OR NOT names STREQUAL expected)
    message(FATAL_ERROR "libtarnel.a defines [${names}], expected [${expected}]")
  endif()
  message(STATUS "libtarnel.a defines: ${names}")
  return()
endif()

find_program(NM nm REQUIRED)
find_program(READELF readelf REQUIRED)

execute_process(COMMAND ${READELF} -d ${LIB} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[libtarnel\\.so\\.0\\]")
  message(FATAL_ERROR "SONAME is not libtarnel.so.0:\n${dynamic}")
endif()

execute_process(COMMAND ${READELF} --dyn-syms --wide ${LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIB}")
endif()
# Exported symbols are global (or weak) and have a section index, not UND;
# the version node itself is an absolute (ABS) symbol, and some targets
# list local section symbols too.
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *[0-9]+: [0-9a-f]+ +[0-9]+ [A-Z]+ +(GLOBAL|WEAK) +[A-Z]+ +[0-9]+ ([^ ]+)$")
    list(APPEND names ${CMAKE_MATCH_2})
  endif()
endforeach()
list(SORT names)
list(TRANSFORM expected APPEND @@TARNEL_0)
list(TRANSFORM expected REPLACE "^tarnel_verify@@TARNEL_0$" "tarnel_verify@@TARNEL_0.2")
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports are [${names}], expected [${expected}]")
endif()
message(STATUS "exports: ${names}")
