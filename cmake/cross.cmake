# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# What the cross toolchain files share. They set TARNEL_CROSS_TRIPLET (the
# compiler's prefix), TARNEL_CROSS_QEMU (the qemu-user binary) and
# TARNEL_CROSS_DEB_ARCH (Debian's name for the architecture). The target's
# libraries come from cmake/fetch_sysroot.sh, unpacked into
# TARNEL_CROSS_SYSROOT; the C library is the cross toolchain's own, in
# /usr/<triplet>. Tests run under qemu-user with that C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${TARNEL_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TARNEL_CROSS_TRIPLET}-g++)

set(_libc_root /usr/${TARNEL_CROSS_TRIPLET})
# The compiler checks' projects read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNEL_CROSS_SYSROOT)
if(NOT TARNEL_CROSS_SYSROOT OR NOT EXISTS ${TARNEL_CROSS_SYSROOT}/usr/include/bearssl)
  message(FATAL_ERROR "No target libraries in '${TARNEL_CROSS_SYSROOT}': run "
    "cmake/fetch_sysroot.sh ${TARNEL_CROSS_DEB_ARCH} ${TARNEL_CROSS_SYSROOT} first")
endif()
find_program(TARNEL_QEMU ${TARNEL_CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNEL_QEMU} -L ${_libc_root})

set(CMAKE_FIND_ROOT_PATH ${TARNEL_CROSS_SYSROOT} ${_libc_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
