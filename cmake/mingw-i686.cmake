# Cross build for 32-bit Windows with mingw-w64 (posix thread model, which
# std::mutex and GoogleTest need). Programs run under 32-bit Wine.
set(FLTSIM_MINGW_TRIPLET i686-w64-mingw32)
set(FLTSIM_WINE /usr/lib/wine/wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
