# Checks the Inno Setup declarations of examples/inno against the DLL that
# installers carry: every declaration names an export of the DLL (its
# external name the Pascal name, stdcall), declares as many arguments as the
# export removes from the stack (ret $N: 4 bytes each on 32-bit), all of them
# AnsiString, and the result type that the export's C result needs (Byte for
# unsigned char, Integer for int32_t, from include/fltsim.h). The seven string
# exports must all be declared.
#
# cmake -DOBJDUMP=... -DDLL=fltsim.dll -DISS=fltsim.iss -DHEADER=fltsim.h -P check_inno_declarations.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")
macro(fail message)
  string(APPEND failures "  ${message}\n")
endmacro()

include(${CMAKE_CURRENT_LIST_DIR}/dll_exports.cmake)
read_dll_exports(${OBJDUMP} ${DLL})

# The argument bytes an export's returns remove (0 for a plain ret).
function(argument_bytes name out)
  dll_returns(${OBJDUMP} ${DLL} ${name} returns)
  set(bytes 0)
  foreach(return IN LISTS returns)
    if(return MATCHES "\\$(0x[0-9a-f]+)$")
      math(EXPR bytes "${CMAKE_MATCH_1}")
      break()
    endif()
  endforeach()
  set(${out} ${bytes} PARENT_SCOPE)
endfunction()

# The C result types: "FLTSIM_API <type> FLTSIM_CALL <name>(".
file(READ "${HEADER}" header)
string(REGEX MATCHALL "FLTSIM_API (unsigned char|int32_t) FLTSIM_CALL [A-Za-z]+" results "${header}")
foreach(result IN LISTS results)
  string(REGEX MATCH "FLTSIM_API (unsigned char|int32_t) FLTSIM_CALL ([A-Za-z]+)" _ "${result}")
  if(CMAKE_MATCH_1 STREQUAL "unsigned char")
    set(pascal_result_${CMAKE_MATCH_2} Byte)
  else()
    set(pascal_result_${CMAKE_MATCH_2} Integer)
  endif()
endforeach()

# The declarations: "function Name(params): Type;\n  external 'Name@files:fltsim.dll stdcall ...';"
file(READ "${ISS}" iss)
# Pascal's semicolons would split CMake's lists: spelled out first.
string(REPLACE ";" "<semicolon>" iss "${iss}")
string(REGEX MATCHALL "function [A-Za-z]+\\([^)]*\\): [A-Za-z]+<semicolon>[ \t\r\n]+external '[^']*'" declarations "${iss}")
set(declared "")
foreach(declaration IN LISTS declarations)
  string(REGEX MATCH "function ([A-Za-z]+)\\(([^)]*)\\): ([A-Za-z]+)<semicolon>[ \t\r\n]+external '([^']*)'" _ "${declaration}")
  set(name "${CMAKE_MATCH_1}")
  set(parameters "${CMAKE_MATCH_2}")
  set(result "${CMAKE_MATCH_3}")
  set(external "${CMAKE_MATCH_4}")
  list(APPEND declared ${name})
  if(NOT external MATCHES "^${name}@files:fltsim.dll stdcall( |$)")
    fail("${name}: external '${external}' is not '${name}@files:fltsim.dll stdcall'")
  endif()
  if(NOT DEFINED rva_of_name_${name})
    fail("${name}: the DLL does not export it")
    continue()
  endif()
  # "A, B: AnsiString; C: AnsiString" -> one entry per argument
  string(REGEX REPLACE "[ \t\r\n]+" " " parameters "${parameters}")
  set(count 0)
  string(REPLACE "<semicolon>" ";" groups "${parameters}")
  foreach(group IN LISTS groups)
    if(NOT group MATCHES "^ *([^:]+): *([A-Za-z]+) *$")
      fail("${name}: cannot read the parameters '${group}'")
      continue()
    endif()
    if(NOT CMAKE_MATCH_2 STREQUAL "AnsiString")
      fail("${name}: parameters of type ${CMAKE_MATCH_2}; the DLL takes 8-bit strings (AnsiString)")
    endif()
    string(REPLACE "," ";" names_in_group "${CMAKE_MATCH_1}")
    list(LENGTH names_in_group n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  argument_bytes(${name} bytes)
  math(EXPR expected "${bytes} / 4")
  if(NOT count EQUAL expected)
    fail("${name}: ${count} arguments declared, the DLL's export takes ${expected} (ret $${bytes})")
  endif()
  if(NOT result STREQUAL "${pascal_result_${name}}")
    fail("${name}: result ${result}, the export returns what Pascal calls ${pascal_result_${name}}")
  endif()
endforeach()

foreach(name AddFltSimEntry DeleteAllFltSimEntries DeleteFltSimEntry LoadAllFltSimEntries
             ReplaceIniItem ReplaceIniItemInAllSections SaveAllFltSimEntries)
  if(NOT name IN_LIST declared)
    fail("${name} is not declared")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${ISS} against ${DLL}:\n${failures}")
endif()
list(JOIN declared ", " listed)
message(STATUS "${ISS}: ${listed} match the DLL's exports")
