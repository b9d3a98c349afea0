# Cross build for 64-bit Windows with mingw-w64 (posix thread model, which
# std::mutex and GoogleTest need). Programs run under 64-bit Wine.
set(FLTSIM_MINGW_TRIPLET x86_64-w64-mingw32)
set(FLTSIM_WINE /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
