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

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()
string(REPLACE "\n" ";" lines "${headers}")

# Walk the export tables: "Ordinal Base", the address table
# ("[   0] +base[   1] 3e50 Export RVA") and the name table ("[   0] Name",
# indexed by ordinal minus base).
set(section "")
set(ordinal_base "")
set(names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^ImageBase[ \t]+([0-9a-fA-F]+)")
    set(image_base "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^Ordinal Base[ \t]+([0-9]+)")
    set(ordinal_base "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^Export Address Table --")
    set(section addresses)
  elseif(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(section names)
  elseif(line MATCHES "^[ \t]*$")
    set(section "")
  elseif(section STREQUAL "addresses" AND line MATCHES "\\+base\\[ *([0-9]+)\\] ([0-9a-fA-F]+) Export RVA")
    set(rva_of_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  elseif(section STREQUAL "names" AND line MATCHES "^[ \t]*\\[ *([0-9]+)\\] (.+)$")
    math(EXPR ordinal "${CMAKE_MATCH_1} + ${ordinal_base}")
    string(STRIP "${CMAKE_MATCH_2}" name)
    list(APPEND names "${name}")
    set(ordinal_of_${name} ${ordinal})
  endif()
  if(line MATCHES "DLL Name: (.+)$")
    string(STRIP "${CMAKE_MATCH_1}" import)
    string(TOLOWER "${import}" import_lower)
    if(NOT import_lower IN_LIST system_dlls)
      fail("imports ${import}, which is not a system DLL")
    endif()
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
    math(EXPR start "0x${image_base} + 0x${rva_of_${expected_ordinal}}" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR stop "${start} + 0x8000" OUTPUT_FORMAT HEXADECIMAL)
    execute_process(COMMAND ${OBJDUMP} -d --start-address=${start} --stop-address=${stop} ${DLL}
                    OUTPUT_VARIABLE code)
    string(REPLACE "\n" ";" code_lines "${code}")
    set(labels 0)
    set(returns "")
    foreach(code_line IN LISTS code_lines)
      if(code_line MATCHES "^[0-9a-f]+ <.*>:$")
        math(EXPR labels "${labels} + 1")
        if(labels GREATER 1)
          break()
        endif()
      elseif(code_line MATCHES "\t(ret[lw]?)[ \t]*(\\$0x[0-9a-f]+)?[ \t]*$")
        list(APPEND returns "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
      endif()
    endforeach()
    math(EXPR expected_hex "${argument_bytes}" OUTPUT_FORMAT HEXADECIMAL)
    string(TOLOWER "${expected_hex}" expected_hex)
    if(returns STREQUAL "")
      fail("${name}: no return instruction found at ${start}")
    endif()
    foreach(return IN LISTS returns)
      string(STRIP "${return}" return)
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
