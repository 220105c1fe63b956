# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --build build --target package_source` makes quillo-VERSION.tar.gz: the source tree as
# it stands, without version control or build trees, so a distribution can build from it. Each
# file is dated at the last commit and the gzip header carries no time, so packing the same tree
# again gives the same bytes.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_VERBATIM_VARIABLES ON)
# CPack matches these against absolute paths, so they are anchored at the source tree.
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" quillo_source_re "${CMAKE_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
  "^${quillo_source_re}/\\.git(/|$)"
  "^${quillo_source_re}/build[^/]*(/|$)"
  "^${quillo_source_re}/\\.cache(/|$)"
  "/compile_commands\\.json$"
  "~$" "\\.swp$" "\\.orig$" "\\.rej$")
string(FIND "${CMAKE_BINARY_DIR}/" "${CMAKE_SOURCE_DIR}/" quillo_binary_inside)
if(quillo_binary_inside EQUAL 0)
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" quillo_binary_re "${CMAKE_BINARY_DIR}")
  list(APPEND CPACK_SOURCE_IGNORE_FILES "^${quillo_binary_re}(/|$)")
endif()
set(CPACK_QUILLO_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/SourceDates.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/SourceGzipHeader.cmake)
include(CPack)

# The sanitizer builds run the same unit tests themselves; building them once more from the
# tarball there would only cost time.
if(QUILLO_TESTS AND QUILLO_PACKAGE_TEST AND NOT QUILLO_SANITIZE AND NOT QUILLO_TSAN AND NOT QUILLO_FUZZ)
  # The same build type, flags, warnings and compiler cache as this tree, so a cache can serve both.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" quillo_build_type)
  add_test(NAME package.SourceTarballBuildsAndPassesItsUnitTests
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DARCHIVE=${CPACK_SOURCE_PACKAGE_FILE_NAME}
                   -DBUILD_TYPE=${CMAKE_BUILD_TYPE} -DWERROR=${QUILLO_WERROR}
                   "-DCXX_FLAGS=${CMAKE_CXX_FLAGS_${quillo_build_type}}"
                   "-DC_FLAGS=${CMAKE_C_FLAGS_${quillo_build_type}}"
                   -DLAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
                   -P ${CMAKE_SOURCE_DIR}/tests/package/SourceTarballTest.cmake)
  # A whole build of its own: alone, so the real-time tests beside it keep their cores.
  set_tests_properties(package.SourceTarballBuildsAndPassesItsUnitTests PROPERTIES
                       LABELS package TIMEOUT 3600 RUN_SERIAL TRUE)
endif()
