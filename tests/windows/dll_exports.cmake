# Reading a DLL's export table and the code of its exports with objdump, for
# the checks of the export table and of the Inno Setup declarations.
#
# include() it, then:
#   read_dll_exports(OBJDUMP DLL) sets dll_export_names (in table order),
#     ordinal_of_<name>, rva_of_name_<name>, image_base and dll_imports;
#   dll_returns(OBJDUMP DLL name out) sets `out` to the return instructions
#     of the export `name` ("ret $0x10", or "ret" for none), in code order.

macro(read_dll_exports objdump dll)
  execute_process(COMMAND ${objdump} -p ${dll} OUTPUT_VARIABLE _headers RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${objdump} -p ${dll} failed")
  endif()
  string(REPLACE "\n" ";" _lines "${_headers}")
  # "Ordinal Base", the address table ("[   0] +base[   1] 3e50 Export RVA")
  # and the name table ("[   0] Name", indexed by ordinal minus base).
  set(_section "")
  set(ordinal_base "")
  set(dll_export_names "")
  set(dll_imports "")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^ImageBase[ \t]+([0-9a-fA-F]+)")
      set(image_base "${CMAKE_MATCH_1}")
    elseif(_line MATCHES "^Ordinal Base[ \t]+([0-9]+)")
      set(ordinal_base "${CMAKE_MATCH_1}")
    elseif(_line MATCHES "^Export Address Table --")
      set(_section addresses)
    elseif(_line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(_section names)
    elseif(_line MATCHES "^[ \t]*$")
      set(_section "")
    elseif(_section STREQUAL "addresses" AND
           _line MATCHES "\\+base\\[ *([0-9]+)\\] ([0-9a-fA-F]+) Export RVA")
      set(_rva_of_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    elseif(_section STREQUAL "names" AND _line MATCHES "^[ \t]*\\[ *([0-9]+)\\] (.+)$")
      math(EXPR _ordinal "${CMAKE_MATCH_1} + ${ordinal_base}")
      string(STRIP "${CMAKE_MATCH_2}" _name)
      list(APPEND dll_export_names "${_name}")
      set(ordinal_of_${_name} ${_ordinal})
      set(rva_of_name_${_name} "${_rva_of_${_ordinal}}")
    endif()
    if(_line MATCHES "DLL Name: (.+)$")
      string(STRIP "${CMAKE_MATCH_1}" _import)
      list(APPEND dll_imports "${_import}")
    endif()
  endforeach()
endmacro()

# Needs image_base and rva_of_name_<name> from read_dll_exports.
function(dll_returns objdump dll name out)
  math(EXPR start "0x${image_base} + 0x${rva_of_name_${name}}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR stop "${start} + 0x8000" OUTPUT_FORMAT HEXADECIMAL)
  execute_process(COMMAND ${objdump} -d --start-address=${start} --stop-address=${stop} ${dll}
                  OUTPUT_VARIABLE code)
  string(REPLACE "\n" ";" code_lines "${code}")
  set(labels 0)
  set(returns "")
  foreach(code_line IN LISTS code_lines)
    # The export's code ends where the next function's label starts.
    if(code_line MATCHES "^[0-9a-f]+ <.*>:$")
      math(EXPR labels "${labels} + 1")
      if(labels GREATER 1)
        break()
      endif()
    elseif(code_line MATCHES "\t(ret[lw]?)[ \t]*(\\$0x[0-9a-f]+)?[ \t]*$")
      string(STRIP "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}" return)
      list(APPEND returns "${return}")
    endif()
  endforeach()
  set(${out} "${returns}" PARENT_SCOPE)
endfunction()
