# Checks at the link level what check_includes.cmake checks in the sources:
# an archive of the door library needs nothing of the game.  No object in it
# may name a symbol of the game's namespace, defined or wanted.  Run as a test:
#   cmake -DNM=nm -DARCHIVE=libquorel.a -DFORBIDDEN=vexlot:: -P check_symbols.cmake
execute_process(COMMAND "${NM}" -C "${ARCHIVE}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${ARCHIVE}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(bad "")
foreach(line IN LISTS lines)
  string(FIND "${line}" "${FORBIDDEN}" at)
  if(NOT at EQUAL -1)
    string(APPEND bad "\n  ${line}")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "${ARCHIVE} names symbols of ${FORBIDDEN}:${bad}")
endif()
