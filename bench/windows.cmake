# The benchmarks that scripts/bench --windows runs under Wine: each program in one folder
# with the Qt plugins beside it.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bin)
garvo_plugins_beside(bench_plugins ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll)

# runpipe.dll against a file write.
add_executable(bench_exec_cli ${CMAKE_CURRENT_LIST_DIR}/bench_exec_cli_win32.c)
target_link_libraries(bench_exec_cli PRIVATE runpipe garvo_warnings)

# The start-up's yardstick, and the timer of programs started as the program starts them.
add_executable(bench_bare_window WIN32 ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(bench_bare_window PRIVATE Qt6::Widgets garvo_warnings)
add_executable(bench_run ${CMAKE_CURRENT_LIST_DIR}/bench_run.c)
target_link_libraries(bench_run PRIVATE garvo_warnings)

include(${CMAKE_CURRENT_LIST_DIR}/status_window.cmake)
