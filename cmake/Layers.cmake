# SPDX-License-Identifier: GPL-3.0-or-later
# The game's layers, one static library each (quillo_layer_<name>), built from every .cpp in its
# folders under src/, so a new file in an existing folder needs no edit here.
#
# A layer sees only its own folders and those of the layers it links: each gets an include view
# under the build tree holding links to its own folders alone, and passes it on to the layers
# above. An #include "higher/Thing.h" from a lower layer therefore fails to compile, and a call
# into a higher layer without its header fails to link, since the libraries link one way only.
function(quillo_layer name)
  cmake_parse_arguments(LAYER "" "" "FOLDERS;SOURCES;BELOW;PRIVATE_LIBS;PUBLIC_LIBS" ${ARGN})
  set(view ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${view})
  set(sources)
  foreach(folder IN LISTS LAYER_FOLDERS)
    if(EXISTS ${CMAKE_SOURCE_DIR}/src/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
    endif()
    # Globbed even while the folder is missing, so that its first file reconfigures the build.
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  list(APPEND sources ${LAYER_SOURCES})

  set(target quillo_layer_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${view})
    target_compile_options(${target} PRIVATE ${QUILLO_WARNINGS})
    target_link_libraries(${target} PUBLIC ${LAYER_BELOW} ${LAYER_PUBLIC_LIBS}
                          PRIVATE ${LAYER_PRIVATE_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${view})
    target_link_libraries(${target} INTERFACE ${LAYER_BELOW} ${LAYER_PUBLIC_LIBS})
  endif()
endfunction()
