list(APPEND KSC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/max_abs_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ost_array_param.cpp
  ${CMAKE_CURRENT_LIST_DIR}/param.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setting_checks.cpp
)
