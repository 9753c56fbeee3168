list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/attributes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/best_precision_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registration_test.cpp
)
