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

# The table of the library's messages (messages.md, installed beside the guide as
# docs/messages.md): written from the message lists and the host's English texts with every build
# in which one of them changed, so it never disagrees with them. Nothing of it is kept in the tree.
set(KSC_MESSAGE_TABLE ${PROJECT_BINARY_DIR}/messages.md)
file(GLOB _ksc_message_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/messages/*.def
     ${PROJECT_SOURCE_DIR}/host/catalog/*.inc)
add_custom_command(OUTPUT ${KSC_MESSAGE_TABLE}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${KSC_MESSAGE_TABLE}
          -P ${PROJECT_SOURCE_DIR}/cmake/MessageTable.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/MessageTable.cmake ${_ksc_message_sources}
  COMMENT "Table of the library's messages into ${KSC_MESSAGE_TABLE}"
  VERBATIM)
add_custom_target(ksc_message_table ALL DEPENDS ${KSC_MESSAGE_TABLE})
