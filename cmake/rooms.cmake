# A room of the source tree as a build target: its own folder's sources, and
# a check, run whenever one of its files changes, that those files include
# only from the rooms named after MAY (see check_includes.cmake).  A wrong-way
# include fails the build of the room.
#
#   vexlot_room(quorel_terminal door/terminal MAY door/terminal)
function(vexlot_room target dir)
  cmake_parse_arguments(ROOM "" "" "MAY" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  list(FILTER sources EXCLUDE REGEX ".*_main\\.cpp$")
  string(REPLACE "/" "_" name "${dir}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/includes/${name}.stamp)
  # Lists go to the script joined by "|": a ";" would split the argument.
  string(REPLACE ";" "|" may "${ROOM_MAY}")
  string(REPLACE ";" "|" files "${sources};${headers}")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOM=${dir} "-DMAY=${may}" "-DFILES=${files}"
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${sources} ${headers} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Checking what ${dir} includes"
    VERBATIM)
  add_library(${target} OBJECT ${sources} ${stamp})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
