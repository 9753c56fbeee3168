list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_list_test.cpp
)
