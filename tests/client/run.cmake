# Running the tool and forming its commands.

# A tool stand-in whose behaviour the tests pick; copied into a test's program folder.
add_executable(garvo_fake_tool fake_garvo.cpp)
target_link_libraries(garvo_fake_tool PRIVATE garvo_warnings)

foreach(name test_tesk test_tesk_text test_toolpath test_toollog test_toollogfile test_commands
    test_commands_queue test_commands_tool)
  garvo_add_test(NAME ${name} LABEL client SOURCES ${name}.cpp LIBS garvo_core Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    FAKE_TOOL="$<TARGET_FILE:garvo_fake_tool>")
  add_dependencies(${name} garvo_fake_tool)
endforeach()
# The queued job's notice goes to the tray icon.
target_link_libraries(test_commands_queue PRIVATE garvo_widgets)

# Runs that keep the program's windows alive.
garvo_add_test(NAME test_tesk_events LABEL client SOURCES test_tesk_events.cpp
  LIBS garvo_widgets Qt6::Test)
target_compile_definitions(test_tesk_events PRIVATE FAKE_TOOL="$<TARGET_FILE:garvo_fake_tool>")
add_dependencies(test_tesk_events garvo_fake_tool)

# Sizes as the windows tell them.
garvo_add_test(NAME test_sizes LABEL client SOURCES test_sizes.cpp LIBS garvo_core Qt6::Test)
