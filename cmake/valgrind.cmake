# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# valgrind, for the constant-flow and memcheck tests: VALGRIND and
# VALGRIND_INCLUDE_DIR where they run, else TARNEL_NO_VALGRIND saying why.
# They do not run beside the sanitizers, whose runtimes valgrind cannot
# run, on an emulated CPU, whose binaries it cannot run, or where valgrind
# has no port (Debian builds it for amd64, arm64, armhf, i386, mips*,
# powerpc* and s390x). Elsewhere a missing valgrind is an error: the tests
# would be left out on a machine that can run them.
set(TARNEL_NO_VALGRIND "")
if(TARNEL_SANITIZE OR CMAKE_CROSSCOMPILING_EMULATOR)
  set(TARNEL_NO_VALGRIND "sanitizers or an emulated CPU: no valgrind")
elseif(NOT CMAKE_SYSTEM_PROCESSOR MATCHES
       "^(x86_64|AMD64|i[3-6]86|aarch64|arm64|arm.*|s390x|ppc.*|powerpc.*|mips.*)$")
  set(TARNEL_NO_VALGRIND "valgrind has no port to ${CMAKE_SYSTEM_PROCESSOR}")
else()
  find_program(VALGRIND valgrind)
  find_path(VALGRIND_INCLUDE_DIR valgrind/memcheck.h)
  if(NOT VALGRIND OR NOT VALGRIND_INCLUDE_DIR)
    message(FATAL_ERROR "The constant-flow and memcheck tests need valgrind and "
      "valgrind/memcheck.h (Debian and Ubuntu: apt-get install valgrind)")
  endif()
endif()
