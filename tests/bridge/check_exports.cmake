# Fails unless exec_cli and exec_cli_stop are the only functions that LIBRARY exports.
#   cmake -DNM=nm -DLIBRARY=librunpipe.so -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(functions)
foreach(line IN LISTS lines)
  # "address type name": T/t text, W/w weak, i indirect functions.
  if(line MATCHES "^[0-9a-fA-F]* +[TtWwi] +([^ ]+)$")
    list(APPEND functions ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT functions)
if(NOT functions STREQUAL "exec_cli;exec_cli_stop")
  message(FATAL_ERROR "exported functions are '${functions}', expected exec_cli and exec_cli_stop")
endif()
message(STATUS "exports: ${functions}")
