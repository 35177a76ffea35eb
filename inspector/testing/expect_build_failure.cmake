# SPDX-FileCopyrightText: 2026 The inspect-token developers
# SPDX-License-Identifier: MIT
# Builds TARGET in the build tree BUILD and passes only if that fails with
# a compiler message that matches EXPECT: a build that fails for another
# reason (a typo, a missing file) fails the test.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${TARGET}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} built, but it must not:\n${output}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "${TARGET} failed, but not with '${EXPECT}':\n${output}")
endif()
message(STATUS "${TARGET} fails to build, as it must: '${EXPECT}'")
