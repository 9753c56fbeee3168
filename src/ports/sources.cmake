list(APPEND KSC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/predicates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dimensions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/samples_channels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_times.cpp
)
