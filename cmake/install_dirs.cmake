# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Records which directories an install creates, in install_dirs.txt
# beside install_manifest.txt, deepest first, so that removing the
# install can take them away again and leave those that were there before
# (a prefix's bin/ or share/man/, say). Included before the install
# rules, so that it runs first, whichever component is installed.
set(_components "")
if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.21)
  set(_components ALL_COMPONENTS)
endif()
install(CODE "set(TARNEL_INSTALL_RECORD \"${PROJECT_BINARY_DIR}/install_dirs.txt\")
set(TARNEL_INSTALL_DESTINATIONS \"${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_INCLUDEDIR};\
${CMAKE_INSTALL_LIBDIR}/pkgconfig;${CMAKE_INSTALL_LIBDIR}/cmake/tarnel;\
${CMAKE_INSTALL_MANDIR}/man1;${CMAKE_INSTALL_MANDIR}/man3;${CMAKE_INSTALL_DOCDIR}\")"
  ${_components})
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/record_install_dirs.cmake ${_components})
