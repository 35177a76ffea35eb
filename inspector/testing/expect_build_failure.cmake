# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Compiles SOURCE with COMPILER and the include path INCLUDES (a list) and
# passes only if that fails with a message that matches EXPECT: a failure
# for another reason (a typo, a missing file) fails the test.
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags -I${dir})
endforeach()
execute_process(COMMAND ${COMPILER} ${flags} ${SOURCE}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled, but it must not:\n${output}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "${SOURCE} failed, but not with '${EXPECT}':\n${output}")
endif()
message(STATUS "${SOURCE} fails to compile, as it must: '${EXPECT}'")
