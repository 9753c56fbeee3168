list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/predicates_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dimensions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/samples_channels_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_times_test.cpp
)
