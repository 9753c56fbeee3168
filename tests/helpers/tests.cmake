list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/element_converter_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_dims_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_params_from_dialog_test.cpp
)

# The converter test also compiles the converter's portable kernels itself, to compare them with
# the kernels the library chose for this processor.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/element_converter_test.cpp
                            PROPERTIES INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/src)
