list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/basic_checks_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/checker_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_message_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/max_abs_value_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/param_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setting_checks_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/size_checks_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/value_checks_test.cpp
)
