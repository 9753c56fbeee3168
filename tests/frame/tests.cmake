list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services_test.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/services_test.cpp PROPERTIES
  COMPILE_DEFINITIONS KSC_EXPECTED_VERSION="${PROJECT_VERSION}")

