list(APPEND KSC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/element_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/predicates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_report.cpp
)
