list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/event_port_test.cpp
)
