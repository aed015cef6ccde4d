# The listing parsers and the notice object.
garvo_add_test(NAME test_visibleoutput LABEL client
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_visibleoutput.cpp
  LIBS garvo_client garvo_platform Qt6::Test Qt6::Widgets)
garvo_add_test(NAME test_listings LABEL client
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_listings.cpp
  LIBS garvo_client garvo_platform Qt6::Test Qt6::Widgets)
