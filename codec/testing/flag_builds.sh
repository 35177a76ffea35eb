#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# The library and its own tests built as packagers and users build them,
# with flags that change what the compiler does by itself: a tuning that
# drops VZEROUPPER, a Release at -Os or -O0, link-time optimisation, a
# stack protector on every function, pattern-initialised locals, explicit
# -m<isa> options ahead of the library's baseline, flags that add calls or
# counters (-fno-inline, -ftrapv, -finstrument-functions, coverage and
# profiling, a safe stack: each neutralised for the library's code,
# codec/CMakeLists.txt says how), and each architecture's (aarch64's and
# s390x's naming a target with SVE and with the vector facility, which the
# library's baseline must undo, or baseline.cpp fails the build)
# Debian flags with what other distributions add (stack-clash protection,
# _FORTIFY_SOURCE=3, CET, branch protection). Each build runs the codec's
# tests: residue, the disassembly checks, constant flow where valgrind
# runs, the unit tests. Cross builds run under qemu-user with the sysroots
# of cmake/fetch_sysroot.sh, which must be there.
# Usage: flag_builds.sh [NAME...]   (every build when none is named)
set -euo pipefail
cd "$(dirname "$0")/../.."

distro() {
  DEB_HOST_ARCH=$1 DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$2"
}
# What other distributions add to Debian's: _FORTIFY_SOURCE=3 (Fedora,
# Ubuntu), stack-clash protection, and each architecture's control-flow
# protection.
extra="-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3 -fstack-clash-protection"
flags_for() {
  local arch=$1 more=$2
  echo "$(distro "$arch" CPPFLAGS) $(distro "$arch" CXXFLAGS) $extra $more"
}
isa="-maes -mpclmul -msha -mgfni -mvaes -mvpclmulqdq -msse3 -mavx2"

# name | compiler | build type | CXXFLAGS | other cache settings
builds=(
  "knl|gcc|RelWithDebInfo|-mtune=knl|"
  "no-vzeroupper|clang|RelWithDebInfo|-mno-vzeroupper|"
  "release-Os|gcc|Release||-DCMAKE_CXX_FLAGS_RELEASE=-Os"
  "release-Og|gcc|Release||-DCMAKE_CXX_FLAGS_RELEASE=-Og"
  "release-O0|clang|Release||-DCMAKE_CXX_FLAGS_RELEASE=-O0"
  "lto-clang|clang|Release||-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON"
  "lto-gcc|gcc|RelWithDebInfo|-flto=auto -ffat-lto-objects|"
  "protector-all|gcc|RelWithDebInfo|-fstack-protector-all|"
  "pattern-init|clang|RelWithDebInfo|-ftrivial-auto-var-init=pattern|"
  "explicit-isa|gcc|RelWithDebInfo|-march=x86-64-v3 $isa|"
  "asan-clang|clang|RelWithDebInfo||-DTARNEL_SANITIZE=ON"
  "native|gcc|RelWithDebInfo|-march=native|"
  "cet|gcc|RelWithDebInfo|-fcf-protection|"
  "cet-clang|clang|RelWithDebInfo|-fcf-protection|"
  "no-inline-gcc|gcc|RelWithDebInfo|-fno-inline|"
  "no-inline-clang|clang|RelWithDebInfo|-fno-inline|"
  "trapv|gcc|RelWithDebInfo|-ftrapv|"
  "trapv-clang|clang|RelWithDebInfo|-ftrapv|"
  "instrument-functions|gcc|RelWithDebInfo|-finstrument-functions|"
  "coverage|gcc|Debug|--coverage|"
  "profile-generate-clang|clang|RelWithDebInfo|-fprofile-instr-generate -fcoverage-mapping|"
  "safe-stack-clang|clang|RelWithDebInfo|-fsanitize=safe-stack|"
  "amd64-distro|gcc|None|$(flags_for amd64 "-fcf-protection")|"
  "i686-distro|cross:i686|None|$(flags_for i386 "-fcf-protection -msse -msse2 -mmmx -maes -mpclmul")|"
  "aarch64-distro|cross:aarch64|None|$(flags_for arm64 "-mbranch-protection=standard -march=armv8.2-a+sve")|"
  "s390x-distro|cross:s390x|None|$(flags_for s390x "-march=z13")|"
)

declare -A sysroot=([i686]=sysroot-i386 [aarch64]=sysroot-arm64 [s390x]=sysroot-s390x)

wanted=("$@")
failed=()
for row in "${builds[@]}"; do
  IFS='|' read -r name compiler type cxxflags cache <<<"$row"
  if ((${#wanted[@]})) && [[ " ${wanted[*]} " != *" $name "* ]]; then
    continue
  fi
  dir=build/flags-$name
  args=(-G "Unix Makefiles" -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DCMAKE_CXX_FLAGS="$cxxflags"
    -DCMAKE_C_FLAGS="$cxxflags")
  case $compiler in
    gcc) args+=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++) ;;
    clang) args+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
    cross:*)
      target=${compiler#cross:}
      args+=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$target-linux-gnu.cmake"
        -DTARNEL_CROSS_SYSROOT="$PWD/build/${sysroot[$target]}")
      ;;
  esac
  [ -n "$cache" ] && args+=("$cache")
  start=$SECONDS
  echo "flag_builds: $name: $compiler $type $cxxflags $cache"
  if cmake "${args[@]}" >"$dir.log" 2>&1 &&
    cmake --build "$dir" --target tarnel_static codec_checks -j "$(nproc)" >>"$dir.log" 2>&1 &&
    ctest --test-dir "$dir/codec" --output-on-failure -j "$(nproc)" --no-tests=error >>"$dir.log" 2>&1; then
    echo "flag_builds: $name passed in $((SECONDS - start)) s ($(grep -Eo '[0-9]+% tests passed.*' "$dir.log" | tail -1))"
  else
    echo "flag_builds: $name FAILED in $((SECONDS - start)) s; the end of $dir.log:"
    tail -40 "$dir.log"
    failed+=("$name")
  fi
done
if ((${#failed[@]})); then
  echo "flag_builds: failed: ${failed[*]}"
  exit 1
fi
