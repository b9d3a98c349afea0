# Runs the same sequence of calls on every corpus file through the Linux
# library and through the Windows DLL, and requires identical files and
# identical results.
#
# cmake -DLINUX_TESTS=... -DLINUX_LIBRARY=... -DWINE=... -DWINDOWS_TESTS=...
#       -DWINDOWS_LIBRARY=... -DWORK=<scratch dir> -P same_bytes_as_linux.cmake
cmake_minimum_required(VERSION 3.25)

function(windows_path out path)
  string(REPLACE "/" "\\" native "${path}")
  set(${out} "Z:${native}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/linux" "${WORK}/windows")
set(filter --gtest_filter=SameCallsTest.*)

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env FLTSIM_LIBRARY=${LINUX_LIBRARY}
          FLTSIM_SAME_CALLS_OUTPUT=${WORK}/linux ${LINUX_TESTS} ${filter}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the Linux run failed:\n${out}")
endif()

windows_path(library "${WINDOWS_LIBRARY}")
windows_path(output "${WORK}/windows")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env FLTSIM_LIBRARY=${library} FLTSIM_SAME_CALLS_OUTPUT=${output}
          ${WINE} ${WINDOWS_TESTS} ${filter}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the Windows run failed:\n${out}")
endif()

file(GLOB linux_files RELATIVE "${WORK}/linux" "${WORK}/linux/*")
file(GLOB windows_files RELATIVE "${WORK}/windows" "${WORK}/windows/*")
list(LENGTH linux_files count)
if(count EQUAL 0 OR NOT linux_files STREQUAL windows_files)
  message(FATAL_ERROR "the runs kept different files:\n  Linux: ${linux_files}\n  Windows: ${windows_files}")
endif()
set(differing "")
foreach(name IN LISTS linux_files)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/linux/${name}"
                          "${WORK}/windows/${name}" RESULT_VARIABLE differs)
  if(differs)
    list(APPEND differing "${name}")
  endif()
endforeach()
if(differing)
  list(JOIN differing "\n  " listed)
  message(FATAL_ERROR "Linux and Windows left different bytes (see ${WORK}):\n  ${listed}")
endif()
message(STATUS "${count} files identical")
