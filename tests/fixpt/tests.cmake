list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/attributes_test.cpp
)
