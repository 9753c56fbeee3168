# Writes the table of every message the library raises (installed as docs/messages.md beside the
# block authors' guide) from the message lists, messages/*.def in the order all.def includes them,
# and the host's English texts, host/catalog/*.inc. Each comment of a list says in which case the
# rows under it are raised; the table gives each row's catalog, key, arguments and text.
#   cmake -DSOURCE_DIR=<source tree> -DOUTPUT=<file> -P cmake/MessageTable.cmake
# A listed message without a host text, or a row that cannot be read, fails the script (and so the
# build), so the table never shows a list and a catalog that disagree.
cmake_minimum_required(VERSION 3.25)

# The lines of a file as a list; a ';' of the text is kept as %KSC_SEMI% until it is written.
function(ksc_lines file out)
  file(READ "${file}" content)
  string(REPLACE ";" "%KSC_SEMI%" content "${content}")
  string(REPLACE "\n" ";" content "${content}")
  set(${out} "${content}" PARENT_SCOPE)
endfunction()

# The host's texts, by "catalog/key".
file(GLOB catalog_files "${SOURCE_DIR}/host/catalog/*.inc")
foreach(file IN LISTS catalog_files)
  file(READ "${file}" content)
  string(REPLACE ";" "%KSC_SEMI%" content "${content}")
  string(REGEX MATCHALL "KSC_TEXT\\(\"[^\"]*\", *\"[^\"]*\",[ \t\r\n]*\"[^\"]*\"\\)" texts
         "${content}")
  foreach(t IN LISTS texts)
    string(REGEX REPLACE "^KSC_TEXT\\(\"([^\"]*)\", *\"([^\"]*)\",[ \t\r\n]*\"([^\"]*)\"\\)$"
                         "\\1/\\2" id "${t}")
    string(REGEX REPLACE "^KSC_TEXT\\(\"([^\"]*)\", *\"([^\"]*)\",[ \t\r\n]*\"([^\"]*)\"\\)$"
                         "\\3" text "${t}")
    string(MAKE_C_IDENTIFIER "${id}" var)
    set(ksc_text_${var} "${text}")
  endforeach()
endforeach()

set(kind_I64 "number")
set(kind_STR "text")
set(kind_U16 "UTF-16 text")

set(md "# The library's messages\n\n")
string(APPEND md "Every diagnostic the library raises, generated from its message lists "
       "(`messages/*.def`) and the stand-in host's English texts when the library is built. Each "
       "list is a family; the sentence above a table says when its keys are raised. A message "
       "carries its arguments in the order given; `{0}`, `{1}`, ... in the text are those "
       "arguments. The fragments (catalog `dspshared:blockmessagefragment`) are rendered to text "
       "first and travel as the UTF-16 arguments of a `dspshared:system` message: the parameter "
       "checker's `settingWrong` to `settingWrong6` (the prompt, then one fragment a failed "
       "requirement), and the generic unsupported-data-type messages (the label prefix, then one "
       "fragment a supported type group; the key's digit is the number of fragments).\n")

ksc_lines("${SOURCE_DIR}/messages/all.def" all_lines)
set(errors "")
foreach(line IN LISTS all_lines)
  if(NOT line MATCHES "^#include \"([^\"]+)\"")
    continue()
  endif()
  set(list_file "${CMAKE_MATCH_1}")
  get_filename_component(family "${list_file}" NAME_WE)
  string(APPEND md "\n## ${family} (`messages/${list_file}`)\n")
  ksc_lines("${SOURCE_DIR}/messages/${list_file}" rows)
  set(comment "")
  set(in_table FALSE)
  foreach(row IN LISTS rows)
    if(row MATCHES "^// ?(.*)$")
      if(in_table)
        set(comment "")
        set(in_table FALSE)
      endif()
      string(APPEND comment " ${CMAKE_MATCH_1}")
    elseif(row MATCHES "^KSC_MESSAGE\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+), *([A-Za-z0-9_]+)(.*)\\)$")
      set(catalog "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
      set(key "${CMAKE_MATCH_3}")
      string(REGEX MATCHALL "[A-Z0-9]+" kinds "${CMAKE_MATCH_4}")
      list(LENGTH kinds arity)
      set(arguments "${arity}")
      if(arity GREATER 0)
        set(named "")
        foreach(kind IN LISTS kinds)
          list(APPEND named "${kind_${kind}}")
        endforeach()
        list(JOIN named ", " named)
        string(APPEND arguments ": ${named}")
      endif()
      if(NOT in_table)
        string(STRIP "${comment}" comment)
        if(comment)
          string(APPEND md "\n${comment}\n")
        endif()
        string(APPEND md "\n| Key | Catalog | Arguments | English text |\n|---|---|---|---|\n")
        set(in_table TRUE)
      endif()
      string(MAKE_C_IDENTIFIER "${catalog}/${key}" var)
      if(NOT DEFINED ksc_text_${var})
        string(APPEND errors "${catalog}:${key} (messages/${list_file}) has no text in host/catalog\n")
      endif()
      string(REPLACE "|" "\\|" text "${ksc_text_${var}}")
      string(APPEND md "| `${key}` | `${catalog}` | ${arguments} | ${text} |\n")
    elseif(row MATCHES "^[ \t\r]*$")
      # A comment that a blank line ends before any row speaks for the family or a part of it.
      string(STRIP "${comment}" comment)
      if(comment AND NOT in_table)
        string(APPEND md "\n${comment}\n")
      endif()
      set(comment "")
      set(in_table FALSE)
    else()
      string(APPEND errors "messages/${list_file}: a line that is neither a comment nor a row: ${row}\n")
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "The message table cannot be written:\n${errors}")
endif()
string(REPLACE "%KSC_SEMI%" ";" md "${md}")
file(WRITE "${OUTPUT}" "${md}")
