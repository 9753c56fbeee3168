list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services_test.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/services_test.cpp PROPERTIES
  COMPILE_DEFINITIONS KSC_EXPECTED_VERSION="${PROJECT_VERSION}")

# The build information hook binds the code-generation entry once per process, so its tests have
# a binary of their own (nothing else in it touches the binding) and run the cases that need the
# binding undone in fresh processes of that binary. It loads the host's module at run time.
add_executable(ksc_build_info_tests
  ${CMAKE_CURRENT_LIST_DIR}/build_info_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/build_info_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/build_info_race_test.cpp
)
target_link_libraries(ksc_build_info_tests PRIVATE kelvo::sim_common kelvo::host_gtest
                                                   kelvo::host_gtest_main
                                                   ksc_build_flags)
add_dependencies(ksc_build_info_tests systemobject_codegen)
gtest_discover_tests(ksc_build_info_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
