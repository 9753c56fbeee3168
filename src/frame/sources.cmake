list(APPEND KSC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_exception.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/build_id.cpp
  ${CMAKE_CURRENT_LIST_DIR}/build_info.cpp
)

# The exported version string has four decimal fields, taken from the project version.
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "The project version '${PROJECT_VERSION}' needs four numeric fields")
endif()
