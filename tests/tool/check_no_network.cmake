# Fails if PROGRAM calls any function that opens or uses a network connection: the tool
# reaches its consoles only in the sim folder.
#   cmake -DNM=nm -DPROGRAM=garvo -P check_no_network.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} -D --undefined-only ${PROGRAM}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR symbols STREQUAL "")
  message(FATAL_ERROR "${NM} failed on ${PROGRAM}")
endif()
set(network socket socketpair connect bind listen accept accept4 getaddrinfo gethostbyname
    gethostbyname2 gethostbyaddr sendto sendmsg recvfrom recvmsg)
string(REPLACE "\n" ";" lines "${symbols}")
set(found)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *U +([^ @]+)")
    if(CMAKE_MATCH_1 IN_LIST network)
      list(APPEND found ${CMAKE_MATCH_1})
    endif()
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${PROGRAM} calls network functions: ${found}")
endif()
message(STATUS "${PROGRAM}: no network functions")
