list(APPEND KSC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/attributes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/best_precision.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compound.cpp
)
