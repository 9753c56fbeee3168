list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/max_abs_value_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/param_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setting_checks_test.cpp
)
