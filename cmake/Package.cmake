# Release artifacts with CPack (`cpack` in a build directory): on Linux a Debian package of the
# whole installation (`apt install ./kelvo-sim-common_<version>_amd64.deb`), for the Windows cross
# build a .zip of it (kelvo_sim_common-<version>-win64.zip, unpacked anywhere).

set(CPACK_PACKAGE_NAME kelvo_sim_common)
set(CPACK_PACKAGE_VENDOR "the kelvo_sim_common developers")
set(CPACK_PACKAGE_CONTACT "kelvo_sim_common developers <kelvo-sim-common@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Support library for the signal-processing blocks of a block-diagram simulator")
# Debian's description lines stay under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "\
kelvo_sim_common is a C++20 shared library that blocks call while the host\n\
sets them up (dialog parameter checks, port data types, dimensions,\n\
complexity and sample times, run-time parameters, build information) and, for\n\
trigger inputs, at every step. The package also holds a stand-in host with\n\
its code-generation module, which doubles as a test kit for block authors\n\
(with GoogleTest helpers), the headers, CMake and pkg-config files, and the\n\
documents.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  # Debian's names allow no '_'; the files are those of a development package: libraries,
  # headers, CMake and pkg-config files.
  set(_ksc_deb_name kelvo-sim-common)
  set(CPACK_DEBIAN_PACKAGE_NAME ${_ksc_deb_name})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries' own needs from dpkg-shlibdeps; the headers need Boost's, the kit GoogleTest and
  # (its conformance check) RapidCheck.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libboost-dev (>= 1.74), libboost-thread-dev (>= 1.74)")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
      "libgtest-dev (>= 1.12), librapidcheck-dev, cmake (>= 3.25), pkg-config")
  # The dynamic linker's cache is brought up to date by a trigger, as Debian asks, rather than by
  # maintainer scripts; the control file lists the libraries with their SONAMEs.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(_ksc_deb ${PROJECT_BINARY_DIR}/debian)
  file(WRITE ${_ksc_deb}/control/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_ksc_deb}/control/triggers)
  # What Debian asks of every package's documents, in the directory named after the package (the
  # project's own documents stay in share/doc/kelvo_sim_common): the copyright file, and a
  # changelog in Debian's format, compressed, that points at the project's.
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${_ksc_deb}/doc/copyright COPYONLY)
  string(TIMESTAMP _ksc_deb_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE ${_ksc_deb}/changelog "\
${_ksc_deb_name} (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}; the project's changes are listed in
    /usr/share/doc/kelvo_sim_common/CHANGELOG.md.

 -- ${CPACK_PACKAGE_CONTACT}  ${_ksc_deb_date}
")
  file(ARCHIVE_CREATE OUTPUT ${_ksc_deb}/doc/changelog.gz PATHS ${_ksc_deb}/changelog FORMAT raw
       COMPRESSION GZip COMPRESSION_LEVEL 9)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_INSTALLED_DIRECTORIES ${_ksc_deb}/doc
      ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/${_ksc_deb_name})
endif()
include(CPack)
