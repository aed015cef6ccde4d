# exec_cli against a child that exits at once and one that sleeps; the benchmark is
# its own child. Run: <build>/bench/bench_exec_cli
add_executable(bench_exec_cli ${CMAKE_CURRENT_LIST_DIR}/bench_exec_cli.c)
target_link_libraries(bench_exec_cli PRIVATE runpipe garvo_warnings)
set_target_properties(bench_exec_cli PROPERTIES BUILD_RPATH "${GARVO_BUNDLE_DIR}")
