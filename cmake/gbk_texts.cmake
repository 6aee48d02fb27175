# Turns the UTF-8 text table into a header of GBK byte strings.
#   cmake -DICONV=<iconv> -DIN=<texts.txt> -DOUT=<header> -DVERSION=<x.y> -P gbk_texts.cmake
# @QUORVEL_VERSION@ in a text becomes VERSION.  Each entry becomes `inline constexpr std::string_view NAME{"\x..", len};` in namespace txt.
# The texts are converted in one call of iconv: one text per line, so the line feeds
# (never part of a GBK character) split the converted bytes again.

file(READ "${IN}" content)
if(NOT VERSION)
  message(FATAL_ERROR "gbk_texts.cmake needs -DVERSION=")
endif()
string(REPLACE "@QUORVEL_VERSION@" "${VERSION}" content "${content}")
# A CMake list splits at ";", but not inside square brackets: hide all three while the
# table is a list.
string(REPLACE ";" "@SEMICOLON@" content "${content}")
string(REPLACE "[" "@OPEN@" content "${content}")
string(REPLACE "]" "@CLOSE@" content "${content}")
string(REPLACE "\r" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
set(names "")
set(body "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([A-Z0-9_]+) \"(.*)\"$")
    message(FATAL_ERROR "bad line in ${IN}: ${line}")
  endif()
  list(APPEND names "${CMAKE_MATCH_1}")
  string(REPLACE "@SEMICOLON@" ";" text "${CMAKE_MATCH_2}")
  string(REPLACE "@OPEN@" "[" text "${text}")
  string(REPLACE "@CLOSE@" "]" text "${text}")
  string(APPEND body "${text}\n")
endforeach()

get_filename_component(outdir "${OUT}" DIRECTORY)
file(WRITE "${outdir}/texts.utf8" "${body}")
execute_process(
  COMMAND "${ICONV}" -f UTF-8 -t GBK "${outdir}/texts.utf8"
  OUTPUT_FILE "${outdir}/texts.gbk"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "iconv could not convert ${IN} to GBK")
endif()
file(READ "${outdir}/texts.gbk" hex HEX)
string(REGEX MATCHALL ".." bytes "${hex}")

set(header "// Generated from texts/texts.txt; do not edit.\n#pragma once\n#include <string_view>\n\nnamespace txt {\n")
set(index 0)
set(escaped "")
set(length 0)
foreach(byte IN LISTS bytes)
  if(byte STREQUAL "0a")
    list(GET names ${index} name)
    string(APPEND header "inline constexpr std::string_view ${name}{\"${escaped}\", ${length}};\n")
    math(EXPR index "${index} + 1")
    set(escaped "")
    set(length 0)
  else()
    string(APPEND escaped "\\x${byte}")
    math(EXPR length "${length} + 1")
  endif()
endforeach()
string(APPEND header "}  // namespace txt\n")

# Rewrite only on change, so an unchanged table rebuilds nothing.
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL header)
  file(WRITE "${OUT}" "${header}")
endif()
