# The API reference (target ksc_docs, not part of the default build): Doxygen over the public
# headers, the version header and the test kit's headers, into <build>/docs/html. Any warning fails.
find_package(Doxygen 1.9 QUIET)
if(DOXYGEN_FOUND)
  set(KSC_DOCS_DIR ${PROJECT_BINARY_DIR}/docs)
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
  add_custom_target(ksc_docs
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${KSC_DOCS_DIR}
    COMMAND Doxygen::doxygen ${PROJECT_BINARY_DIR}/Doxyfile
    COMMENT "API reference into ${KSC_DOCS_DIR}/html"
    VERBATIM)
endif()
