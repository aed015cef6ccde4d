# The INI reader under libFuzzer, with address and undefined-behaviour checks. The reader
# is compiled into the target itself so that the rest of the build stays uninstrumented.
add_executable(fuzz_ini ${CMAKE_CURRENT_LIST_DIR}/fuzz_ini.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../platform/inifile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../platform/plainfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../platform/plainfile_posix.cpp)
target_include_directories(fuzz_ini PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../platform)
target_compile_options(fuzz_ini PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
target_link_options(fuzz_ini PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_ini PRIVATE Qt6::Core garvo_warnings)
