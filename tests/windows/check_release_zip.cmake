# Checks the release zip (scripts/package-windows.sh) as a user unpacks it:
# one top folder holding exactly the files it must, each binary of its
# width, both programs running under Wine with .zip import built in, the
# DLLs' .def the one they were linked with, and README-windows.txt readable
# in Notepad with the version filled in.
#
# cmake -DZIP=<zip> -DVERSION=<version> -DSOURCE=<repository> -DWORK=<scratch dir>
#       -DWINE_X86=... -DWINE_X64=... -DOBJDUMP_X86=... -DOBJDUMP_X64=... -P check_release_zip.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")
# A function, not a macro: a macro would parse the backslashes of a
# Windows path in the message again.
function(fail message)
  set(failures "${failures}  ${message}\n" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${WORK}")
set(top "fltsim-${VERSION}-windows")

# Every doc of the repository goes along, so a new one needs no line here.
file(GLOB docs RELATIVE "${SOURCE}" "${SOURCE}/docs/*.md")
set(expected README.md README-windows.txt include/fltsim.h examples/nsis/install_livery.nsi
             examples/inno/fltsim.iss ${docs})
foreach(arch x86 x64)
  list(APPEND expected ${arch}/fltsim.exe ${arch}/fltsim.dll ${arch}/fltsim.def
                       ${arch}/libfltsim.dll.a)
endforeach()
list(TRANSFORM expected PREPEND "${top}/")
file(GLOB_RECURSE found RELATIVE "${WORK}" "${WORK}/*")
foreach(file IN LISTS expected)
  if(NOT file IN_LIST found)
    fail("${file} is missing")
  endif()
endforeach()
foreach(file IN LISTS found)
  if(NOT file IN_LIST expected)
    fail("${file} should not be in the zip")
  endif()
endforeach()

# arch | objdump's name of the format | Wine
foreach(row "x86|i386|${WINE_X86}|${OBJDUMP_X86}" "x64|x86-64|${WINE_X64}|${OBJDUMP_X64}")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 arch)
  list(GET row 1 format)
  list(GET row 2 wine)
  list(GET row 3 objdump)
  set(dir "${WORK}/${top}/${arch}")
  foreach(binary fltsim.exe fltsim.dll libfltsim.dll.a)
    if(NOT EXISTS "${dir}/${binary}")
      continue()
    endif()
    execute_process(COMMAND ${objdump} -f "${dir}/${binary}" OUTPUT_VARIABLE headers
                    ERROR_QUIET)
    if(NOT headers MATCHES "file format pei?-${format}")
      fail("${arch}/${binary} is not a ${format} file")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${dir}/fltsim.def"
                          "${SOURCE}/src/frame/exports.def" RESULT_VARIABLE differs)
  if(differs)
    fail("${arch}/fltsim.def is not src/frame/exports.def")
  endif()
  # The program as a simmer runs it, from the unpacked folder.
  execute_process(COMMAND ${wine} "${dir}/fltsim.exe" --version OUTPUT_VARIABLE version_line
                  ERROR_VARIABLE errors RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT version_line MATCHES "^fltsim ${VERSION}")
    fail("${arch}/fltsim.exe --version: exit ${rc}, '${version_line}${errors}'")
  endif()
  execute_process(COMMAND ${wine} "${dir}/fltsim.exe" help import OUTPUT_VARIABLE help
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT help MATCHES "\\.zip" OR help MATCHES "not in this build")
    fail("${arch}/fltsim.exe imports no .zip archives (help import: exit ${rc})")
  endif()
endforeach()

set(readme "${WORK}/${top}/README-windows.txt")
if(EXISTS "${readme}")
  file(READ "${readme}" text)
  if(NOT text MATCHES "^fltsim ${VERSION} for Windows" OR text MATCHES "@VERSION@")
    fail("README-windows.txt does not start with 'fltsim ${VERSION} for Windows'")
  endif()
  # file(READ) drops the CRs, so the bytes are counted: every LF after a CR.
  file(READ "${readme}" hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
  string(REGEX MATCHALL "0a " line_feeds "${bytes}")
  string(REGEX MATCHALL "0d 0a " line_breaks "${bytes}")
  list(LENGTH line_feeds lf_count)
  list(LENGTH line_breaks crlf_count)
  if(NOT lf_count EQUAL crlf_count)
    math(EXPR bare "${lf_count} - ${crlf_count}")
    fail("README-windows.txt has ${bare} lines that end in LF alone")
  endif()
  string(REGEX MATCHALL "\n  fltsim [a-z]+ " examples "${text}")
  list(LENGTH examples count)
  if(count LESS 3)
    fail("README-windows.txt shows ${count} example commands, not three")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${ZIP}:\n${failures}")
endif()
list(LENGTH expected count)
message(STATUS "${ZIP}: the ${count} files it must hold, both programs run and import .zip")
