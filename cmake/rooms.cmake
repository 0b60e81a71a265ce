# The rooms of src/ and the layers between them.
#
# quorbit_layer(<room> [SEES <room>...])
# One row of the layer table: a room and every room it may see (it always
# sees its own folder). Rows go bottom up, so a room sees only rooms named
# before it, and it sees all that those see: the table says in full what each
# room may include, and both guards of the layers are made from it.
#
# quorbit_room(<room> [SPEED] [LIBS <library>...])
# The room's static library, linking the rooms its row names. It globs its
# own folder, so adding a file never means editing a list. Its include path
# is a folder of links to just the rooms of its row, so an include that
# points up does not even compile.
#
# quorbit_layer_table_header(<file>)
# The table as a C++ header, for the include test (tests/layers), which
# reads every include of the sources against it and names the line.
#
# The program spends its time waiting for a key; only the terminal device
# works on every frame and every byte that comes in. So an optimised build
# compiles the rooms for size, which keeps the program's resident pages few,
# and the rooms marked SPEED for speed.

function(quorbit_layer room)
  cmake_parse_arguments(LAYER "" "" "SEES" ${ARGN})
  get_property(rooms GLOBAL PROPERTY QUORBIT_ROOMS)
  if(room IN_LIST rooms)
    message(FATAL_ERROR "The layer table has a row for the room ${room} already")
  endif()
  foreach(seen ${LAYER_SEES})
    if(NOT seen IN_LIST rooms)
      message(FATAL_ERROR "The room ${room} sees ${seen}, which has no row before it in the layer table")
    endif()
    get_property(beyond GLOBAL PROPERTY QUORBIT_SEES_${seen})
    foreach(far ${beyond})
      if(NOT far IN_LIST LAYER_SEES)
        message(FATAL_ERROR "The room ${room} sees ${seen}, which sees ${far}: its row must name ${far} too")
      endif()
    endforeach()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QUORBIT_ROOMS ${room})
  set_property(GLOBAL PROPERTY QUORBIT_SEES_${room} ${LAYER_SEES})
endfunction()

function(quorbit_room room)
  cmake_parse_arguments(ROOM "SPEED" "" "LIBS" ${ARGN})
  get_property(rooms GLOBAL PROPERTY QUORBIT_ROOMS)
  if(NOT room IN_LIST rooms)
    message(FATAL_ERROR "The room ${room} has no row in the layer table")
  endif()
  get_property(sees GLOBAL PROPERTY QUORBIT_SEES_${room})

  # The view: a link to each room of the row, and nothing else (a link left
  # from an older table would let an upward include compile).
  set(view ${CMAKE_BINARY_DIR}/rooms/${room})
  file(MAKE_DIRECTORY ${view})
  file(GLOB present LIST_DIRECTORIES true RELATIVE ${view} ${view}/*)
  foreach(entry ${present})
    if(NOT entry STREQUAL room AND NOT entry IN_LIST sees)
      file(REMOVE ${view}/${entry})
    endif()
  endforeach()
  foreach(seen ${room} ${sees})
    if(NOT EXISTS ${view}/${seen})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${seen} ${view}/${seen} SYMBOLIC)
    endif()
  endforeach()

  set(below)
  foreach(seen ${sees})
    list(APPEND below quorbit_${seen})
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${room}/*.cpp)
  if(sources)
    add_library(quorbit_${room} STATIC ${sources})
    target_include_directories(quorbit_${room} PUBLIC ${view})
    target_link_libraries(quorbit_${room} PUBLIC ${below} ${ROOM_LIBS})
    if(NOT ROOM_SPEED)
      target_compile_options(quorbit_${room} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Os>)
    endif()
  else()
    add_library(quorbit_${room} INTERFACE)
    target_include_directories(quorbit_${room} INTERFACE ${view})
    target_link_libraries(quorbit_${room} INTERFACE ${below} ${ROOM_LIBS})
  endif()
endfunction()

function(quorbit_layer_table_header file)
  get_property(rooms GLOBAL PROPERTY QUORBIT_ROOMS)
  set(rows "")
  foreach(room ${rooms})
    get_property(sees GLOBAL PROPERTY QUORBIT_SEES_${room})
    set(names "\"${room}\"")
    foreach(seen ${sees})
      string(APPEND names ", \"${seen}\"")
    endforeach()
    string(APPEND rows "    {\"${room}\", {${names}}},\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "#pragma once
// Made by the build from the layer table in CMakeLists.txt: each room of
// src/ and the rooms its files may include, itself among them.
#include <map>
#include <set>
#include <string>

namespace quorbit::test {

inline const std::map<std::string, std::set<std::string>> kLayerTable = {
${rows}};

}  // namespace quorbit::test
")
endfunction()
