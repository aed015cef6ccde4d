# The listing parsers and the notice object.
garvo_add_test(NAME test_visibleoutput LABEL client
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_visibleoutput.cpp
  LIBS garvo_widgets Qt6::Test)
garvo_add_test(NAME test_listings LABEL client
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_listings.cpp
  LIBS garvo_widgets Qt6::Test)
# A tool whose answer the test writes beside it.
add_executable(garvo_answer_tool ${CMAKE_CURRENT_LIST_DIR}/answer_tool.cpp)
target_link_libraries(garvo_answer_tool PRIVATE garvo_warnings)
target_compile_definitions(test_listings PRIVATE ANSWER_TOOL="$<TARGET_FILE:garvo_answer_tool>")
add_dependencies(test_listings garvo_answer_tool)
garvo_add_test(NAME test_listings_tool LABEL client
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_listings_tool.cpp
  LIBS garvo_widgets Qt6::Test)
# The tool in the bundle is what the test copies into its program folder.
if(TARGET garvo)
  add_dependencies(test_listings_tool garvo)
endif()
garvo_add_test(NAME test_toclist LABEL client
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_toclist.cpp
  LIBS garvo_core Qt6::Test)
