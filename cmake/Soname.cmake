# SPDX-License-Identifier: GPL-3.0-or-later
# quillo_soname(VAR NAME LIBRARIES...): the soname of the library called NAME (libNAME.so, a
# full path among LIBRARIES as pkg-config or a find module gives them), read from its ELF header,
# so that the game loads at run time the very library the build found. A cache entry VAR set by
# hand wins.
function(quillo_soname var name)
  if(${var})
    return()
  endif()
  set(file)
  foreach(library IN LISTS ARGN)
    get_filename_component(base ${library} NAME)
    if(base MATCHES "^lib${name}\\.so")
      set(file ${library})
      break()
    endif()
  endforeach()
  if(file AND CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE header ERROR_QUIET)
    string(REGEX MATCH "SONAME +([^ \n]+)" found "${header}")
  endif()
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "Cannot read the soname of lib${name} (found: '${file}'); set ${var}")
  endif()
  set(${var} ${CMAKE_MATCH_1} CACHE STRING "The soname of lib${name}, loaded at run time")
  message(STATUS "lib${name} is loaded at run time as ${CMAKE_MATCH_1}")
endfunction()
