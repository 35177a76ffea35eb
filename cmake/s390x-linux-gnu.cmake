# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Cross build for s390x (64-bit, big-endian), run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TARNEL_CROSS_TRIPLET s390x-linux-gnu)
set(TARNEL_CROSS_QEMU qemu-s390x)
set(TARNEL_CROSS_DEB_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
