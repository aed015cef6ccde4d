# The stand-in tool's copy speed: inject a 512 MiB image into a simulated console and
# extract it again, against cp of the same file twice. Run: <build>/bench/bench_tool_copy [FOLDER]
add_executable(bench_tool_copy ${CMAKE_CURRENT_LIST_DIR}/bench_tool_copy.cpp)
target_link_libraries(bench_tool_copy PRIVATE garvo_warnings)
target_compile_definitions(bench_tool_copy PRIVATE
  GARVO_TOOL="$<TARGET_FILE:garvo>")
add_dependencies(bench_tool_copy garvo)
