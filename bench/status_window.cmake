# The tool's output through the program's own status window, against the same tool piped
# into cat (on Windows: writing into a file). Run: <build>/bench/bench_status_window
add_executable(flood_child ${CMAKE_CURRENT_LIST_DIR}/flood_child.c)
target_link_libraries(flood_child PRIVATE garvo_warnings)
add_executable(bench_status_window ${CMAKE_CURRENT_LIST_DIR}/bench_status_window.cpp)
target_link_libraries(bench_status_window PRIVATE garvo_shell garvo_warnings)
set_target_properties(bench_status_window PROPERTIES BUILD_RPATH "${GARVO_BUNDLE_DIR}")
# Wine finds the Linux root at Z:.
target_compile_definitions(bench_status_window PRIVATE
  GARVO_BUNDLE="$<$<BOOL:${WIN32}>:Z:>${GARVO_BUNDLE_DIR}")
add_dependencies(bench_status_window flood_child)
