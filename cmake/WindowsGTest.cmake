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

# RapidCheck, with which the kit's conformance check explores and shrinks as on Linux: Debian's
# source package of the installed librapidcheck-dev, built with this toolchain by
# scripts/windows-rapidcheck.sh (scripts/install-deps.sh runs it). The package carries it too
# (lib/librapidcheck.a, its headers and CMake package), since the kit is built against it.
set(KSC_MINGW_RAPIDCHECK_DIR ${PROJECT_SOURCE_DIR}/build/deps/rapidcheck-mingw-w64 CACHE PATH
    "RapidCheck built for MinGW-w64 (scripts/windows-rapidcheck.sh installs it there)")
find_package(rapidcheck CONFIG QUIET PATHS ${KSC_MINGW_RAPIDCHECK_DIR} NO_DEFAULT_PATH
             NO_CMAKE_FIND_ROOT_PATH)
if(NOT rapidcheck_FOUND)
  message(FATAL_ERROR "RapidCheck for MinGW-w64 is missing from ${KSC_MINGW_RAPIDCHECK_DIR}: run \
scripts/install-deps.sh")
endif()
set(KSC_PACKAGE_HAS_RAPIDCHECK ON)
