# Fails unless PROGRAM refuses to start when librunpipe.so is not beside it: the program
# binds exec_cli when it is loaded, so the system's loader stops it before it runs.
#   cmake -DPROGRAM=garvo_gui -DWORK=some/empty/folder -P check_load_time_link.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${PROGRAM} NAME)
file(COPY ${PROGRAM} DESTINATION ${WORK})
# Should it start after all, the offscreen platform keeps it off any screen and the
# timeout ends it.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${WORK}/${name}
  WORKING_DIRECTORY ${WORK} TIMEOUT 10
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(REMOVE_RECURSE ${WORK})
if(result EQUAL 0 OR NOT errors MATCHES "librunpipe")
  message(FATAL_ERROR "${name} without librunpipe.so: result '${result}', errors '${errors}'")
endif()
message(STATUS "${name} does not start without librunpipe.so: ${errors}")
