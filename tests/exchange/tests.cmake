list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/array_conversion_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_params_test.cpp
)
