# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Cross build for i686 (32-bit x86, little-endian), run under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TARNEL_CROSS_TRIPLET i686-linux-gnu)
set(TARNEL_CROSS_QEMU qemu-i386)
set(TARNEL_CROSS_DEB_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
