list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/host_kit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_kit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtest_kit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/journal_kit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/phases_kit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/block_side_kit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conformance_kit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_helpers_kit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conformance_runtime_kit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conformance_report_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isolation_kit_test.cpp
)
# The report test holds the invariant table to the list in the header's comment.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/conformance_report_test.cpp PROPERTIES
  COMPILE_DEFINITIONS
  KSC_CONFORMANCE_HEADER="${PROJECT_SOURCE_DIR}/host/conformance/include/kelvo_host/conformance.h")
# The isolation test drives the conformance check's runner of checks, which is internal to it; the
# kit test asks it whether this build runs checks in worker processes.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/isolation_kit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conformance_kit_test.cpp PROPERTIES
  INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/host/conformance/src)
list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/datatypes_kit_test.cpp
)
list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/fixpt_core_kit_test.cpp
)
list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/conversion_kit_test.cpp
)
# The loader test copies the code-generation module under a name outside ASCII.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/host_kit_test.cpp PROPERTIES
  COMPILE_DEFINITIONS KSC_CODEGEN_MODULE="$<TARGET_FILE:systemobject_codegen>")
