# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# tarnel_static_archive(TARGET OUTPUT OBJECTS <object libraries>
#                       ARCHIVES <static libraries> EXPORTS <version script>
#                       [LINK_OPTIONS <ld -r options>])
#
# Builds OUTPUT, a static archive of one object: the OBJECTS and the
# members of the ARCHIVES that they need, joined by ld -r, in which every
# global symbol but the names that the version script exports is made
# local, so that a program linking, say, BearSSL itself meets none of
# ours. TARGET builds it with ALL, and fails where the object calls an
# instrumentation runtime (check_uninstrumented.cmake).
function(tarnel_static_archive target output)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "EXPORTS" "OBJECTS;ARCHIVES;LINK_OPTIONS")
  set(joined ${CMAKE_CURRENT_BINARY_DIR}/${target}-joined.o)
  set(keep ${CMAKE_CURRENT_BINARY_DIR}/${target}-exports.txt)
  # The exported names, from the version script's lines "  name;".
  file(STRINGS ${arg_EXPORTS} names REGEX "^ +[a-z0-9_]+;$")
  list(TRANSFORM names REPLACE "^ +([a-z0-9_]+);$" "\\1")
  list(JOIN names "\n" names)
  # 32-bit x86 code finds its data through the compiler's __x86.get_pc_thunk
  # functions, one COMDAT group each, which a program's own objects define
  # again: the linker keeps one group, so those stay global (and hidden).
  file(WRITE ${keep} "${names}\n__x86.get_pc_thunk.*\n")
  set(objects "")
  foreach(library IN LISTS arg_OBJECTS)
    list(APPEND objects "$<TARGET_OBJECTS:${library}>")
  endforeach()
  set(archives "")
  set(depends ${arg_OBJECTS} ${arg_EXPORTS})
  foreach(archive IN LISTS arg_ARCHIVES)
    if(TARGET ${archive})
      list(APPEND archives "$<TARGET_FILE:${archive}>")
      list(APPEND depends ${archive})
    else()
      list(APPEND archives ${archive})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${output}
    COMMAND ${CMAKE_CXX_COMPILER} -r -nostdlib ${arg_LINK_OPTIONS} -o ${joined} ${objects} ${archives}
    COMMAND ${CMAKE_COMMAND} -DOBJECT=${joined} -DNM=${CMAKE_NM}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_uninstrumented.cmake
    COMMAND ${CMAKE_OBJCOPY} --wildcard --keep-global-symbols=${keep} ${joined}
    COMMAND ${CMAKE_AR} rcD ${output} ${joined}
    COMMAND ${CMAKE_RANLIB} -D ${output}
    DEPENDS ${depends}
    COMMAND_EXPAND_LISTS
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
