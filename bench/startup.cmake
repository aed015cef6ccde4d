# Start-up of garvo_gui on the demo world against a bare Qt Widgets window of the same
# size, in time and memory. Run: <build>/bench/bench_startup [ROUNDS]
if(TARGET garvo_gui)
  add_executable(bench_bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
  target_link_libraries(bench_bare_window PRIVATE Qt6::Widgets garvo_warnings)
  add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp)
  target_link_libraries(bench_startup PRIVATE garvo_warnings)
  target_compile_definitions(bench_startup PRIVATE GARVO_BUNDLE="${GARVO_BUNDLE_DIR}"
    BARE_WINDOW="$<TARGET_FILE:bench_bare_window>")
  add_dependencies(bench_startup garvo_gui garvo bench_bare_window)
endif()
