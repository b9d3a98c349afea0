# Checks the Inno Setup declarations of examples/inno against the DLL that
# installers carry: every declaration names an export of the DLL (stdcall),
# declares as many arguments as the export removes from the stack (ret $N:
# 4 bytes each on 32-bit), all of them AnsiString, and the result type that
# the export's C result needs (Byte for unsigned char, Integer for int32_t,
# from include/fltsim.h). The installer's declarations load the DLL it
# carries ('EXPORT@files:fltsim.dll', named as the export); the
# uninstaller, which carries no files, must load the installed copy
# ('EXPORT@{app}\...fltsim.dll ... uninstallonly'), and files: there would
# fail. The seven string exports must all be declared for the installer, and
# DeleteFltSimEntry for the uninstaller, which removes the livery.
#
# cmake -DOBJDUMP=... -DDLL=fltsim.dll -DISS=fltsim.iss -DHEADER=fltsim.h -P check_inno_declarations.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")
# A function, not a macro: a macro would parse the backslashes of a path in
# the message again.
function(fail message)
  set(failures "${failures}  ${message}\n" PARENT_SCOPE)
endfunction()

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

# The declarations: "function Name(params): Type;\n  external 'EXPORT@WHERE stdcall ...';"
file(READ "${ISS}" iss)
# Pascal's semicolons would split CMake's lists: spelled out first.
string(REPLACE ";" "<semicolon>" iss "${iss}")
string(REGEX MATCHALL "function [A-Za-z]+\\([^)]*\\): [A-Za-z]+<semicolon>[ \t\r\n]+external '[^']*'" declarations "${iss}")
set(declared "")
set(declared_for_uninstall "")
foreach(declaration IN LISTS declarations)
  string(REGEX MATCH "function ([A-Za-z]+)\\(([^)]*)\\): ([A-Za-z]+)<semicolon>[ \t\r\n]+external '([^']*)'" _ "${declaration}")
  set(pascal "${CMAKE_MATCH_1}")
  set(parameters "${CMAKE_MATCH_2}")
  set(result "${CMAKE_MATCH_3}")
  set(external "${CMAKE_MATCH_4}")
  if(external MATCHES "^${pascal}@files:fltsim\\.dll stdcall( |$)" AND
     NOT external MATCHES " uninstallonly")
    set(name ${pascal})
    list(APPEND declared ${name})
  elseif(external MATCHES "^([A-Za-z]+)@\\{app\\}[^ ]*\\\\fltsim\\.dll stdcall .*uninstallonly")
    set(name ${CMAKE_MATCH_1})
    list(APPEND declared_for_uninstall ${name})
  else()
    fail("${pascal}: external '${external}' is neither '${pascal}@files:fltsim.dll stdcall' \
for the installer nor 'EXPORT@{app}\\fltsim.dll stdcall uninstallonly' for the uninstaller")
    continue()
  endif()
  if(NOT DEFINED rva_of_name_${name})
    fail("${pascal}: the DLL does not export ${name}")
    continue()
  endif()
  # "A, B: AnsiString; C: AnsiString" -> one entry per argument
  string(REGEX REPLACE "[ \t\r\n]+" " " parameters "${parameters}")
  set(count 0)
  string(REPLACE "<semicolon>" ";" groups "${parameters}")
  foreach(group IN LISTS groups)
    if(NOT group MATCHES "^ *([^:]+): *([A-Za-z]+) *$")
      fail("${pascal}: cannot read the parameters '${group}'")
      continue()
    endif()
    if(NOT CMAKE_MATCH_2 STREQUAL "AnsiString")
      fail("${pascal}: parameters of type ${CMAKE_MATCH_2}; the DLL takes 8-bit strings (AnsiString)")
    endif()
    string(REPLACE "," ";" names_in_group "${CMAKE_MATCH_1}")
    list(LENGTH names_in_group n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  argument_bytes(${name} bytes)
  math(EXPR expected "${bytes} / 4")
  if(NOT count EQUAL expected)
    fail("${pascal}: ${count} arguments declared, the DLL's ${name} takes ${expected} (ret $${bytes})")
  endif()
  if(NOT result STREQUAL "${pascal_result_${name}}")
    fail("${pascal}: result ${result}, ${name} returns what Pascal calls ${pascal_result_${name}}")
  endif()
endforeach()

foreach(name AddFltSimEntry DeleteAllFltSimEntries DeleteFltSimEntry LoadAllFltSimEntries
             ReplaceIniItem ReplaceIniItemInAllSections SaveAllFltSimEntries)
  if(NOT name IN_LIST declared)
    fail("${name} is not declared")
  endif()
endforeach()
if(NOT DeleteFltSimEntry IN_LIST declared_for_uninstall)
  fail("DeleteFltSimEntry is not declared for the uninstaller (uninstallonly, from {app})")
endif()

if(failures)
  message(FATAL_ERROR "${ISS} against ${DLL}:\n${failures}")
endif()
list(JOIN declared ", " listed)
message(STATUS "${ISS}: ${listed} and the uninstaller's ${declared_for_uninstall} match the DLL's exports")
