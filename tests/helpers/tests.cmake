list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/element_converter_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_dims_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_params_from_dialog_test.cpp
)
