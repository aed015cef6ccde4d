# exec_cli against `true`, a child writing 100 MB and one that sleeps, each next to the
# same child run directly; the benchmark is its own child. Run: <build>/bench/bench_exec_cli
add_executable(bench_exec_cli ${CMAKE_CURRENT_LIST_DIR}/bench_exec_cli.c)
target_link_libraries(bench_exec_cli PRIVATE runpipe garvo_warnings)
set_target_properties(bench_exec_cli PROPERTIES BUILD_RPATH "${GARVO_BUNDLE_DIR}")
