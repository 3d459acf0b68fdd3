# Checks the #include lines of one room of the source tree against the rooms
# it may use, and fails when a file reaches the wrong way (the terminal model
# into the OS, the door into the game).  Run at build time:
#   cmake -DROOM=door/terminal -DMAY="door/terminal" -DFILES="a.cpp|a.h"
#         -DSTAMP=out.stamp -P check_includes.cmake
# A project include is a path from the top of the tree ("door/...", "game/...",
# "config/..."), in quotes or in <...>: the compiler finds both forms through
# the top of the tree.  Other <...> headers are the system's.
string(REPLACE "|" ";" FILES "${FILES}")
string(REPLACE "|" ";" MAY "${MAY}")
set(bad "")
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" includes
       REGEX "^[ \t]*#[ \t]*include[ \t]*(\"|<(door|game|config)/)")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" path "${line}")
    set(allowed FALSE)
    foreach(room IN LISTS MAY)
      # A room is a folder (its files, not its sub-folders) or one file.
      get_filename_component(dir "${path}" DIRECTORY)
      if(path STREQUAL room OR dir STREQUAL room)
        set(allowed TRUE)
      endif()
    endforeach()
    if(NOT allowed)
      string(APPEND bad "\n  ${file}: #include ${path}")
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" ", " may "${MAY}")
  message(FATAL_ERROR "${ROOM} may include only ${may}; these reach elsewhere:${bad}")
endif()
file(WRITE "${STAMP}" "")
