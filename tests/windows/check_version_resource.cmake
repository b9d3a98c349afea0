# Checks that a Windows binary carries the version resource installers read
# (VS_VERSION_INFO): the fixed part with the project's version as numbers,
# and FileVersion and ProductVersion as text.
#
# cmake -DBINARY=fltsim.dll -DVERSION=1.2.3 -P check_version_resource.cmake
cmake_minimum_required(VERSION 3.25)

# `text` as the hex digits of its UTF-16LE form, as resources store strings.
function(utf16_hex text out)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# A 32-bit little-endian value as hex digits.
function(dword_hex value out)
  math(EXPR b0 "${value} & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR b1 "(${value} >> 8) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR b2 "(${value} >> 16) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR b3 "(${value} >> 24) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
  set(hex "")
  foreach(byte IN ITEMS ${b0} ${b1} ${b2} ${b3})
    string(SUBSTRING "${byte}" 2 -1 digits)
    string(LENGTH "${digits}" length)
    if(length EQUAL 1)
      set(digits "0${digits}")
    endif()
    string(APPEND hex "${digits}")
  endforeach()
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

file(READ ${BINARY} contents HEX)
string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
math(EXPR most "(${major} << 16) | ${minor}")
math(EXPR least "${patch} << 16")
dword_hex(${most} most_hex)
dword_hex(${least} least_hex)

set(failures "")
# VS_FIXEDFILEINFO: signature, structure version, then file version MS, LS.
string(FIND "${contents}" "bd04effe00000100${most_hex}${least_hex}" at)
if(at EQUAL -1)
  string(APPEND failures "  no VS_FIXEDFILEINFO with file version ${VERSION}\n")
endif()
foreach(key IN ITEMS FileVersion ProductVersion)
  utf16_hex("${key}" key_hex)
  utf16_hex("${VERSION}" version_hex)
  # The key, its NUL and padding, then the value.
  string(REGEX MATCH "${key_hex}0000(0000)?${version_hex}0000" found "${contents}")
  if(NOT found)
    string(APPEND failures "  no ${key} \"${VERSION}\"\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${BINARY}:\n${failures}")
endif()
message(STATUS "${BINARY}: version resource ${VERSION}")
