list(APPEND KSC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/basic_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/checker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/max_abs_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ost_array_param.cpp
  ${CMAKE_CURRENT_LIST_DIR}/param.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setting_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/size_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/value_checks.cpp
)
