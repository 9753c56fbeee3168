list(APPEND KSC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics.cpp
)
