# Checks fltsim.dll the way a host's loader sees it: exactly the eight plain
# names with ordinals 1-8 in alphabetical order, no other export, imports from
# system DLLs only, and on 32-bit builds every return of each export removes
# that export's argument bytes (stdcall).
#
# cmake -DOBJDUMP=... -DDLL=fltsim.dll -DARCH=x86|x64 -P check_dll_exports.cmake
cmake_minimum_required(VERSION 3.25)

# name, then the argument bytes the callee removes on x86
set(expected_exports
  AddFltSimEntry 100
  DeleteAllFltSimEntries 4
  DeleteFltSimEntry 8
  LoadAllFltSimEntries 4
  LoadFltSimEntry 12
  ReplaceIniItem 20
  ReplaceIniItemInAllSections 20
  SaveAllFltSimEntries 4)
set(system_dlls kernel32.dll msvcrt.dll advapi32.dll user32.dll ntdll.dll)

set(failures "")
macro(fail message)
  string(APPEND failures "  ${message}\n")
endmacro()

include(${CMAKE_CURRENT_LIST_DIR}/dll_exports.cmake)
read_dll_exports(${OBJDUMP} ${DLL})
set(names ${dll_export_names})
foreach(import IN LISTS dll_imports)
  string(TOLOWER "${import}" import_lower)
  if(NOT import_lower IN_LIST system_dlls)
    fail("imports ${import}, which is not a system DLL")
  endif()
endforeach()

set(expected_names "")
set(expected_ordinal 1)
list(LENGTH expected_exports count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET expected_exports ${i} name)
  list(GET expected_exports ${j} argument_bytes)
  list(APPEND expected_names ${name})
  if(NOT DEFINED ordinal_of_${name})
    fail("${name} is not exported under its plain name")
  elseif(NOT ordinal_of_${name} EQUAL expected_ordinal)
    fail("${name} has ordinal ${ordinal_of_${name}}, expected ${expected_ordinal}")
  elseif(ARCH STREQUAL "x86")
    # Every return instruction of the function must remove the arguments.
    dll_returns(${OBJDUMP} ${DLL} ${name} returns)
    math(EXPR expected_hex "${argument_bytes}" OUTPUT_FORMAT HEXADECIMAL)
    string(TOLOWER "${expected_hex}" expected_hex)
    if(returns STREQUAL "")
      fail("${name}: no return instruction found")
    endif()
    foreach(return IN LISTS returns)
      if(NOT return MATCHES "^ret \\$${expected_hex}$")
        fail("${name} returns with '${return}', expected 'ret $${expected_hex}' (${argument_bytes} argument bytes)")
      endif()
    endforeach()
  endif()
  math(EXPR expected_ordinal "${expected_ordinal} + 1")
endforeach()

foreach(name IN LISTS names)
  if(NOT name IN_LIST expected_names)
    fail("exports ${name}, which is not one of the eight")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${DLL}:\n${failures}")
endif()
list(JOIN names ", " listed)
message(STATUS "${DLL}: exports ${listed}; imports system DLLs only")
