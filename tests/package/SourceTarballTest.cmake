# SPDX-License-Identifier: GPL-3.0-or-later
# The source tarball as a distribution takes it: made twice by the build tree's package_source
# configuration it has the same bytes; it holds no build tree or version control; unpacked, it
# configures, builds the unit tests and passes them.
#   cmake -DBUILD_DIR=... -DARCHIVE=quillo-VERSION [-DBUILD_TYPE=..] [-DCXX_FLAGS=..] [-DC_FLAGS=..]
#         [-DWERROR=ON] [-DLAUNCHER=ccache] -P SourceTarballTest.cmake
set(work ${BUILD_DIR}/source-tarball-test)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/a ${work}/b ${work}/unpacked)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed)
    message(FATAL_ERROR "failed (${failed}): ${ARGN}\n${out}")
  endif()
endfunction()

# A second apart, so that anything dated at packing time shows.
run(${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackSourceConfig.cmake -B ${work}/a)
execute_process(COMMAND sleep 1.1)
run(${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackSourceConfig.cmake -B ${work}/b)
file(SHA256 ${work}/a/${ARCHIVE}.tar.gz first)
file(SHA256 ${work}/b/${ARCHIVE}.tar.gz second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two packings of the same tree differ: ${first} ${second}")
endif()

file(ARCHIVE_EXTRACT INPUT ${work}/a/${ARCHIVE}.tar.gz DESTINATION ${work}/unpacked)
set(tree ${work}/unpacked/${ARCHIVE})
foreach(needed CMakeLists.txt COPYING LICENSES/copyright NEWS README.md resources/pictures/144.jpg)
  if(NOT EXISTS ${tree}/${needed})
    message(FATAL_ERROR "the tarball lacks ${needed}")
  endif()
endforeach()
file(GLOB_RECURSE strays LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
list(FILTER strays INCLUDE REGEX "(^|/)(CMakeCache\\.txt|CMakeFiles|\\.git|build[^/]*|_CPack_Packages)$|\\.tar\\.gz$")
if(strays)
  message(FATAL_ERROR "the tarball holds build or version-control files: ${strays}")
endif()

# Only what the unit tests need: no server, benchmarks or asset generator.
if(NOT BUILD_TYPE)
  set(BUILD_TYPE Release)
endif()
set(options -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DQUILLO_WERROR=${WERROR}
            -DQUILLO_SERVER=OFF -DQUILLO_BENCH=OFF -DQUILLO_ASSETGEN=OFF)
# The flags of the build type, when given, replace its defaults.
string(TOUPPER "${BUILD_TYPE}" type)
if(CXX_FLAGS)
  list(APPEND options "-DCMAKE_CXX_FLAGS_${type}=${CXX_FLAGS}")
endif()
if(C_FLAGS)
  list(APPEND options "-DCMAKE_C_FLAGS_${type}=${C_FLAGS}")
endif()
if(LAUNCHER)
  list(APPEND options -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER})
endif()
# As many jobs as the cores this test may use, at most 4: it runs alone (RUN_SERIAL).
execute_process(COMMAND nproc OUTPUT_VARIABLE JOBS OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT JOBS MATCHES "^[0-9]+$")
  set(JOBS 2)
elseif(JOBS GREATER 4)
  set(JOBS 4)
endif()
run(${CMAKE_COMMAND} -S ${tree} -B ${tree}/build ${options})
run(${CMAKE_COMMAND} --build ${tree}/build --target quillo_tests -j ${JOBS})
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -L unit -j ${JOBS} --output-on-failure
                WORKING_DIRECTORY ${tree}/build RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX MATCH "[0-9]+% tests passed[^\n]*" summary "${out}")
if(failed OR NOT summary)
  message(FATAL_ERROR "the unit tests of the unpacked tarball failed:\n${out}")
endif()
message(STATUS "unpacked tarball: ${summary}")
file(REMOVE_RECURSE ${work})
