# Turns the C++ snippets of the guide and the README into one test source, so that the consumer
# build proves they compile, and its run that they hold, as they stand in the text.
#
# Every ```cpp block of the files must follow a marker line saying where it goes:
#   <!-- compiled: file -->  at namespace scope, in the order of the text (fixtures, tests, helpers)
#   <!-- compiled: test -->  as the body of a test of the fixture ScaledFirTest, which a "file"
#                            snippet of the guide defines (a valid Scaled FIR block, `block`)
# ksc_guide_snippets(OUTPUT <file> SOURCES <markdown>...) writes the test source.
function(ksc_guide_snippets)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES" ${ARGN})
  set(file_scope "")
  set(tests "")
  set(count 0)
  foreach(markdown IN LISTS ARG_SOURCES)
    # One list element a line; the characters a CMake list treats specially are held as tokens.
    file(READ ${markdown} text)
    string(REPLACE ";" "@KSC_SEMICOLON@" text "${text}")
    string(REPLACE "[" "@KSC_OPEN@" text "${text}")
    string(REPLACE "]" "@KSC_CLOSE@" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(marker "")
    set(inside FALSE)
    set(line_number 0)
    foreach(line IN LISTS lines)
      math(EXPR line_number "${line_number} + 1")
      if(inside)
        if(line STREQUAL "```")
          set(inside FALSE)
          if(marker STREQUAL "file")
            string(APPEND file_scope "${body}\n")
          else()
            math(EXPR count "${count} + 1")
            string(APPEND tests "TEST_F(ScaledFirTest, GuideSnippet${count}) {  // ${where}\n"
                                "${body}}\n\n")
          endif()
          set(marker "")
        else()
          string(APPEND body "${line}\n")
        endif()
      elseif(line MATCHES "^<!-- compiled: (file|test) -->$")
        set(marker ${CMAKE_MATCH_1})
      elseif(line STREQUAL "```cpp")
        get_filename_component(name ${markdown} NAME)
        if(marker STREQUAL "")
          message(FATAL_ERROR "${markdown}:${line_number}: a C++ snippet without a "
                              "'<!-- compiled: file|test -->' line before it")
        endif()
        set(where "${name}:${line_number}")
        math(EXPR first "${line_number} + 1")
        set(body "#line ${first} \"${name}\"\n")
        set(inside TRUE)
      else()
        set(marker "")
      endif()
    endforeach()
  endforeach()
  foreach(part file_scope tests)
    string(REPLACE "@KSC_SEMICOLON@" ";" ${part} "${${part}}")
    string(REPLACE "@KSC_OPEN@" "[" ${part} "${${part}}")
    string(REPLACE "@KSC_CLOSE@" "]" ${part} "${${part}}")
  endforeach()
  file(CONFIGURE OUTPUT ${ARG_OUTPUT} CONTENT [=[
// Generated from the guide's and the README's snippets; do not edit.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conformance_space.h"
#include "host_session.h"
#include "kelvo_host/build_info.h"
#include "kelvo_host/conformance.h"
#include "kelvo_host/gtest.h"
#include "kelvo_host/port_buffers.h"
#include "kelvo_host/tuning.h"
#include "kelvo_sim_common/kelvo_sim_common.h"
#include "scaled_fir.h"

using namespace scaled_fir;  // the guide's snippets are about the example block
using kelvo::host::Block;
using kelvo::host::makeDouble;
using kelvo::host::Port;

@file_scope@
@tests@]=] @ONLY)
endfunction()
