# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# What the cross toolchain files share. They set TARNEL_CROSS_TRIPLET (the
# compiler's prefix), TARNEL_CROSS_QEMU (the qemu-user binary), optionally
# TARNEL_CROSS_QEMU_CPU (the CPU model it emulates), and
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
# The target's loader reads the host's /etc/ld.so.cache, which names the
# host's own packages of the target's C library where they are installed
# (libc6:s390x, say): a C library of another build than the loader. The
# library path puts the toolchain's libraries, then the sysroot's, ahead
# of that cache.
set(_library_path ${_libc_root}/lib ${TARNEL_CROSS_SYSROOT}/usr/lib/${TARNEL_CROSS_TRIPLET}
  ${TARNEL_CROSS_SYSROOT}/lib/${TARNEL_CROSS_TRIPLET})
list(JOIN _library_path ":" _library_path)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNEL_QEMU} -L ${_libc_root} -E LD_LIBRARY_PATH=${_library_path})
if(TARNEL_CROSS_QEMU_CPU)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu ${TARNEL_CROSS_QEMU_CPU})
endif()

set(CMAKE_FIND_ROOT_PATH ${TARNEL_CROSS_SYSROOT} ${_libc_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
