# Cross build for 32-bit Windows with mingw-w64 (posix thread model, which
# std::mutex and GoogleTest need). Programs run under 32-bit Wine.
set(FLTSIM_MINGW_TRIPLET i686-w64-mingw32)
set(FLTSIM_WINE /usr/lib/wine/wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# SSE2, as 32-bit Windows compilers assume by default: every processor that
# runs a flight simulator of this century has it, and without it the line
# and header searches fall back to their byte-at-a-time forms.
set(CMAKE_C_FLAGS_INIT "-msse2")
set(CMAKE_CXX_FLAGS_INIT "-msse2")
