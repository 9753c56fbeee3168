list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/element_ops_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/predicates_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_test.cpp
)

# The interleaving kernels, each table the processor runs, called directly: a binary of its own,
# with the kernels' objects linked in, so that its first-call race starts in a process that has
# made no interleave call and runs under ThreadSanitizer without the whole suite.
add_executable(ksc_interleave_tests ${CMAKE_CURRENT_LIST_DIR}/interleave_test.cpp)
target_link_libraries(ksc_interleave_tests PRIVATE ksc_interleave kelvo::sim_common GTest::gtest_main
                                                   ksc_build_flags)
gtest_discover_tests(ksc_interleave_tests DISCOVERY_TIMEOUT 60)

# The support report's internal procedures, called directly with every type class (the check alone
# never hands a dedicated mask a signed or unsigned scaled-double class): the report's source is
# compiled into the tests as well.
list(APPEND KSC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/support_report_test.cpp
  ${PROJECT_SOURCE_DIR}/src/datatypes/support_report.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/support_report_test.cpp
                            PROPERTIES INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/src)
