# GoogleTest for the Windows cross build, built from the sources Debian ships. It is installed with
# the package (GTest::gtest, GTest::gmock under the prefix), because the installed test kit
# kelvo::host_gtest is built against it and a Windows consumer has no other GoogleTest to use.

set(KSC_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
if(NOT EXISTS ${KSC_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "${KSC_GTEST_SOURCE_DIR} is missing: run scripts/install-deps.sh")
endif()
set(INSTALL_GTEST ON CACHE BOOL "Install GoogleTest with the Windows package")
add_subdirectory(${KSC_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest)
set(GTest_FOUND TRUE)
set(KSC_PACKAGE_HAS_GTEST ON)
