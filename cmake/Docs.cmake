# The API reference (target ksc_docs): Doxygen over the public headers, the version header and the
# test kit's headers, into <build>/docs/html. Any warning fails. With KSC_BUILD_DOCS on (the
# default) it is part of every build, made again only when one of those headers changes, so that
# the installation carries it (share/doc/kelvo_sim_common/html).
option(KSC_BUILD_DOCS "Build the API reference with every build and install it, when Doxygen is found" ON)
find_package(Doxygen 1.9 QUIET)
if(DOXYGEN_FOUND)
  set(KSC_DOCS_DIR ${PROJECT_BINARY_DIR}/docs)
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
  file(GLOB _ksc_doc_headers CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/include/kelvo_sim_common/*.h
       ${PROJECT_SOURCE_DIR}/host/include/kelvo_host/*.h
       ${PROJECT_SOURCE_DIR}/host/gtest/include/kelvo_host/*.h)
  add_custom_command(OUTPUT ${KSC_DOCS_DIR}/html/index.html
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${KSC_DOCS_DIR}
    COMMAND Doxygen::doxygen ${PROJECT_BINARY_DIR}/Doxyfile
    DEPENDS ${PROJECT_BINARY_DIR}/Doxyfile ${PROJECT_SOURCE_DIR}/docs/reference.md
            ${KSC_GENERATED_INCLUDE}/kelvo_sim_common/version.h ${_ksc_doc_headers}
    COMMENT "API reference into ${KSC_DOCS_DIR}/html"
    VERBATIM)
  if(KSC_BUILD_DOCS)
    add_custom_target(ksc_docs ALL DEPENDS ${KSC_DOCS_DIR}/html/index.html)
  else()
    add_custom_target(ksc_docs DEPENDS ${KSC_DOCS_DIR}/html/index.html)
  endif()
endif()
