# Fails unless exec_cli and exec_cli_stop are the only functions that LIBRARY exports.
#   cmake -DNM=nm -DLIBRARY=librunpipe.so -P check_exports.cmake
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DWINDOWS=1 -DLIBRARY=runpipe.dll -P ...
if(WINDOWS)
  # The DLL's export table: exec_cli undecorated at ordinal 1, exec_cli_stop, and the
  # module named RUNPIPE.
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
  endif()
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n([^\n]+\n)+" names "${table}")
  string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${names}")
  if(NOT entries STREQUAL "[   0] exec_cli;[   1] exec_cli_stop")
    message(FATAL_ERROR "runpipe.dll exports '${entries}', expected exec_cli (ordinal 1) and exec_cli_stop")
  endif()
  if(NOT table MATCHES "Ordinal Base[ \t]+1\n" OR NOT table MATCHES "\nName[ \t][^\n]*RUNPIPE\\.dll\n")
    message(FATAL_ERROR "runpipe.dll: the ordinal base is not 1 or the module is not named RUNPIPE")
  endif()
  message(STATUS "exports: ${entries}")
  return()
endif()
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
