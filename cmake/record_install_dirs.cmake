# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Run by cmake --install before anything is installed: adds to
# TARNEL_INSTALL_RECORD each directory on the way to each of
# TARNEL_INSTALL_DESTINATIONS that does not exist yet (see
# install_dirs.cmake).
set(_made "")
if(EXISTS "${TARNEL_INSTALL_RECORD}")
  file(STRINGS "${TARNEL_INSTALL_RECORD}" _made)
endif()
foreach(_destination IN LISTS TARNEL_INSTALL_DESTINATIONS)
  if(IS_ABSOLUTE "${_destination}")
    set(_dir "$ENV{DESTDIR}${_destination}")
  else()
    set(_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${_destination}")
  endif()
  while(NOT EXISTS "${_dir}")
    list(APPEND _made "${_dir}")
    get_filename_component(_dir "${_dir}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES _made)
list(SORT _made ORDER DESCENDING)
list(JOIN _made "\n" _lines)
if(_made)
  string(APPEND _lines "\n")
endif()
file(WRITE "${TARNEL_INSTALL_RECORD}" "${_lines}")
