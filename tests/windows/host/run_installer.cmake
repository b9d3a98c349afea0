# Builds the example livery installer (examples/nsis) around fltsim.dll, as a
# Unicode or an ANSI installer, runs it silently under Wine on a copy of
# aircraft.cfg, and compares the file and the calls' results and codes with
# what they must be.
#
# cmake -DMAKENSIS=... -DWINE=... -DDLL=... -DSCRIPT=<.nsi> -DSOURCE=<this dir> -DWORK=<scratch dir>
#       -DUNICODE=true|false -P run_installer.cmake
cmake_minimum_required(VERSION 3.25)

function(windows_path out path)
  string(REPLACE "/" "\\" native "${path}")
  set(${out} "Z:${native}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY_FILE "${SOURCE}/aircraft.cfg" "${WORK}/aircraft.cfg")
windows_path(cfg "${WORK}/aircraft.cfg")
windows_path(results "${WORK}/results.txt")

execute_process(
  COMMAND ${MAKENSIS} -V2 -DDLL=${DLL} -DCFG=${cfg} -DRESULTS=${results} -DUNICODE=${UNICODE}
          -DOUT=${WORK}/install_livery.exe ${SCRIPT}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "makensis failed")
endif()

execute_process(COMMAND ${WINE} ${WORK}/install_livery.exe /S RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installer exited with ${rc}")
endif()
if(NOT EXISTS "${WORK}/results.txt")
  message(FATAL_ERROR "the installer ran no call: ${WORK}/results.txt is missing")
endif()

set(failures "")
foreach(pair "results.txt;expected_results.txt" "aircraft.cfg;expected_aircraft.cfg")
  list(GET pair 0 actual)
  list(GET pair 1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${actual}"
                          "${SOURCE}/${expected}" RESULT_VARIABLE differs)
  if(differs)
    file(READ "${WORK}/${actual}" text)
    string(APPEND failures "${actual} differs from ${expected}:\n${text}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
