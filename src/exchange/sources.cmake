list(APPEND KSC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/array_conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_params.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sizes.cpp
)
