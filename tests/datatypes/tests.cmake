list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/element_ops_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/predicates_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_test.cpp
)
