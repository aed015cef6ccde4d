# Times programs started with their output on a pipe, taking turns; scripts/bench uses it
# for the stand-in's listing against the Windows one. Run: <build>/bench/bench_run
add_executable(bench_run ${CMAKE_CURRENT_LIST_DIR}/bench_run.c)
target_link_libraries(bench_run PRIVATE garvo_warnings)
