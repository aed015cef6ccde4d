# The PS2 window's image list against the tool's own listing, in time and memory.
# Run: <build>/bench/bench_listing
add_executable(bench_listing ${CMAKE_CURRENT_LIST_DIR}/bench_listing.cpp)
target_link_libraries(bench_listing PRIVATE garvo_shell garvo_warnings)
target_compile_definitions(bench_listing PRIVATE GARVO_BUNDLE="${GARVO_BUNDLE_DIR}")
set_target_properties(bench_listing PROPERTIES BUILD_RPATH "${GARVO_BUNDLE_DIR}")
add_dependencies(bench_listing garvo)

# The tool's peak resident size, measured from a parent small enough not to count.
add_executable(peak_rss ${CMAKE_CURRENT_LIST_DIR}/peak_rss.c)
target_link_libraries(peak_rss PRIVATE garvo_warnings)
add_dependencies(bench_listing peak_rss)
target_compile_definitions(bench_listing PRIVATE PEAK_RSS="$<TARGET_FILE:peak_rss>")
