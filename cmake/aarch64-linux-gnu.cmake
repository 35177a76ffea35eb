# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Cross build for aarch64 (64-bit Arm, little-endian), run under
# qemu-aarch64 on the CPU model that TARNEL_CROSS_QEMU_CPU names: "max"
# unless given (the presets also run a Cortex-A53). Both have the
# Cryptography Extensions.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TARNEL_CROSS_TRIPLET aarch64-linux-gnu)
set(TARNEL_CROSS_QEMU qemu-aarch64)
if(NOT TARNEL_CROSS_QEMU_CPU)
  set(TARNEL_CROSS_QEMU_CPU max)
endif()
set(TARNEL_CROSS_DEB_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
