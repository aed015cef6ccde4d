# What the tool's log costs for big runs and at the scale of a session, in time and
# memory. Run: <build>/bench/bench_toollog [--short]
add_executable(bench_toollog ${CMAKE_CURRENT_LIST_DIR}/bench_toollog.cpp)
target_link_libraries(bench_toollog PRIVATE garvo_jobs garvo_core garvo_warnings)
set_target_properties(bench_toollog PROPERTIES BUILD_RPATH "${GARVO_BUNDLE_DIR}")
