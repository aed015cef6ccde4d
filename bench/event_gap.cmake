# How long the GUI thread goes without taking up events while the tool is silent.
# Run: <build>/bench/bench_event_gap
add_executable(bench_event_gap ${CMAKE_CURRENT_LIST_DIR}/bench_event_gap.cpp)
target_link_libraries(bench_event_gap PRIVATE garvo_shell garvo_warnings)
set_target_properties(bench_event_gap PROPERTIES BUILD_RPATH "${GARVO_BUNDLE_DIR}")
