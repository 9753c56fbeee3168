list(APPEND KSC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_port.cpp
)
