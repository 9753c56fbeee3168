# Installation: the library, the stand-in host and its test kit, the host's code-generation module,
# headers, a CMake package (find_package(kelvo_sim_common CONFIG) gives kelvo::sim_common and
# kelvo::host, and kelvo::host_gtest with kelvo::host_gtest_main and kelvo::host_conformance where
# GoogleTest is found), a pkg-config file and the documents; for Windows also the toolchain file and
# the wine runner a block project cross-builds and tests with.
include(CMakePackageConfigHelpers)

set(KSC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kelvo_sim_common)

set_target_properties(kelvo_sim_common PROPERTIES EXPORT_NAME sim_common)
set_target_properties(kelvo_host PROPERTIES EXPORT_NAME host)

# Each target names its installed include directory itself ($<INSTALL_INTERFACE:...>), so the
# export adds none (an INCLUDES DESTINATION would list include/ a second time).
install(TARGETS kelvo_sim_common kelvo_host EXPORT kelvo_sim_common_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The code-generation module goes beside the host library, where the host's loader looks for it, so
# that an installed block can add its build information. On Windows the DLLs are in bin/, and with
# them the MinGW runtime they need (the import libraries are in lib/).
if(WIN32)
  install(TARGETS systemobject_codegen LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(KSC_MINGW_RUNTIME_DLLS)
    install(FILES ${KSC_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
else()
  install(TARGETS systemobject_codegen LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/kelvo_sim_common DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${KSC_GENERATED_INCLUDE}/kelvo_sim_common/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo_sim_common)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/messages/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo_sim_common/messages FILES_MATCHING PATTERN "*.def")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/host/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo_host_api)

install(EXPORT kelvo_sim_common_targets NAMESPACE kelvo:: DESTINATION ${KSC_CMAKE_DIR}
  FILE kelvo_sim_common_targets.cmake)

# The GoogleTest kit, when it was built: its own export set, which the package loads only where
# GoogleTest is found (the component "gtest").
if(TARGET kelvo_host_gtest)
  # The conformance check (kelvo::host_conformance) is part of the kit; where it explores with
  # RapidCheck, the package finds RapidCheck for it.
  #
  # A static library's private dependencies reach its link interface as $<LINK_ONLY:...>; for the
  # build-only ones (the project's warning flags, the header-only fmt), $<BUILD_INTERFACE:...>
  # inside it leaves an empty $<LINK_ONLY:> in the export. With the two swapped, the build tree
  # links the same and the export carries nothing of them.
  foreach(kit_target kelvo_host_gtest kelvo_host_gtest_main kelvo_host_conformance)
    get_target_property(kit_links ${kit_target} INTERFACE_LINK_LIBRARIES)
    list(TRANSFORM kit_links REPLACE "^\\$<LINK_ONLY:\\$<BUILD_INTERFACE:(.*)>>$"
                                     "$<BUILD_INTERFACE:$<LINK_ONLY:\\1>>")
    set_property(TARGET ${kit_target} PROPERTY INTERFACE_LINK_LIBRARIES "${kit_links}")
  endforeach()
  install(TARGETS kelvo_host_gtest kelvo_host_gtest_main kelvo_host_conformance
    EXPORT kelvo_sim_common_gtest_targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/host/gtest/include/kelvo_host/gtest.h
                ${PROJECT_SOURCE_DIR}/host/gtest/include/kelvo_host/port_buffers.h
                ${PROJECT_SOURCE_DIR}/host/gtest/include/kelvo_host/tuning.h
                ${PROJECT_SOURCE_DIR}/host/conformance/include/kelvo_host/conformance.h
                ${PROJECT_SOURCE_DIR}/host/conformance/include/kelvo_host/conformance_steps.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo_host_api/kelvo_host)
  if(KSC_CONFORMANCE_EXPLORES)
    install(FILES ${PROJECT_SOURCE_DIR}/host/conformance/include/kelvo_host/conformance_gen.h
      DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo_host_api/kelvo_host)
  endif()
  install(EXPORT kelvo_sim_common_gtest_targets NAMESPACE kelvo:: DESTINATION ${KSC_CMAKE_DIR}
    FILE kelvo_sim_common_gtest_targets.cmake)
endif()

# The RapidCheck the Windows kit's conformance check is built against, which a Windows consumer has
# nowhere else: the static library, its headers, its CMake package and its licence.
if(KSC_PACKAGE_HAS_RAPIDCHECK AND KSC_CONFORMANCE_EXPLORES)
  install(DIRECTORY ${KSC_MINGW_RAPIDCHECK_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(DIRECTORY ${KSC_MINGW_RAPIDCHECK_DIR}/lib/ DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${KSC_MINGW_RAPIDCHECK_DIR}/share/doc/rapidcheck
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc)
else()
  set(KSC_PACKAGE_HAS_RAPIDCHECK OFF)
endif()

# Set by the Windows build, whose package carries the GoogleTest its kit is built against.
if(NOT KSC_PACKAGE_HAS_GTEST)
  set(KSC_PACKAGE_HAS_GTEST OFF)
endif()
if(NOT DEFINED KSC_CONFORMANCE_EXPLORES)
  set(KSC_CONFORMANCE_EXPLORES OFF)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kelvo_sim_commonConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kelvo_sim_commonConfig.cmake INSTALL_DESTINATION ${KSC_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kelvo_sim_commonConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kelvo_sim_commonConfig.cmake
              ${PROJECT_BINARY_DIR}/kelvo_sim_commonConfigVersion.cmake
        DESTINATION ${KSC_CMAKE_DIR})

# The pkg-config file finds the installation relative to itself, so the prefix may move.
file(RELATIVE_PATH KSC_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" KSC_PC_TO_PREFIX "${KSC_PC_TO_PREFIX}")
# The host's headers include Boost's; its directory is named unless the compiler searches it anyway.
set(KSC_PC_BOOST_CFLAGS)
foreach(dir ${Boost_INCLUDE_DIRS})
  if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    string(APPEND KSC_PC_BOOST_CFLAGS " -I${dir}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/kelvo_sim_common.pc.in
  ${PROJECT_BINARY_DIR}/kelvo_sim_common.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kelvo_sim_common.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The documents, laid out as in the source tree so that the README's and the guide's paths hold:
# the README, the changelog, the licence, the guide to the test kit with the README's picture, the
# example block with its tests, and the API reference where it was built.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
              ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/testing-blocks.md ${KSC_MESSAGE_TABLE}
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${PROJECT_SOURCE_DIR}/docs/images/example-simulation.svg
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/images)
# The worked example the guide follows: the example block, its driver and its tests.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/scaled_fir DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/tests/examples/scaled_fir_test.cpp
              ${PROJECT_SOURCE_DIR}/tests/examples/scaled_fir_conformance_test.cpp
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/tests/examples)
if(TARGET ksc_docs AND KSC_BUILD_DOCS)
  install(DIRECTORY ${KSC_DOCS_DIR}/html DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The Windows package's tools for a block project cross-built on Debian: the toolchain file, which
# installed beside the runner also finds this package and makes the runner the test emulator.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
          DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvo_sim_common)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/installed/wine-run.sh
          DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvo_sim_common)
endif()
