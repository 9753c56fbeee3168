list(APPEND KSC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/attributes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/best_precision.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compiled_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_typing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sum_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/word_length_rules.cpp
)
