# The example blocks' tests, built with the blocks' own sources.
list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/scaled_fir_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scaled_fir_conformance_test.cpp
  ${PROJECT_SOURCE_DIR}/examples/scaled_fir/conformance_space.cpp
  ${PROJECT_SOURCE_DIR}/examples/scaled_fir/scaled_fir.cpp
  ${PROJECT_SOURCE_DIR}/examples/scaled_fir/host_session.cpp
)
set_source_files_properties(${PROJECT_SOURCE_DIR}/examples/scaled_fir/host_session.cpp
  PROPERTIES COMPILE_DEFINITIONS
  SCALED_FIR_CATALOG="${PROJECT_SOURCE_DIR}/examples/scaled_fir/scaled_fir.catalog")
