# The listing parsers. The client's sources are compiled into the target itself so that
# the parsers carry the fuzzer's coverage and the sanitizers' checks.
# Seed listings: tests/data/listings (fuzz_listings -max_total_time=300 CORPUS tests/data/listings).
if(TARGET garvo_client)
  get_target_property(_listings_dir garvo_client SOURCE_DIR)
  get_target_property(_listings_client garvo_client SOURCES)
  set(_listings_sources ${CMAKE_CURRENT_LIST_DIR}/fuzz_listings.cpp)
  foreach(_source IN LISTS _listings_client)
    if(NOT IS_ABSOLUTE ${_source})
      set(_source ${_listings_dir}/${_source})
    endif()
    list(APPEND _listings_sources ${_source})
  endforeach()
  add_executable(fuzz_listings ${_listings_sources})
  target_include_directories(fuzz_listings PRIVATE ${_listings_dir})
  target_link_libraries(fuzz_listings PRIVATE garvo_platform garvo_jobdata runpipe Qt6::Core
    garvo_warnings)
  target_compile_options(fuzz_listings PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_listings PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
