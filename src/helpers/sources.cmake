list(APPEND KSC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/element_converter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_dims.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_params_from_dialog.cpp
)
