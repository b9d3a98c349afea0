# What both mingw-w64 toolchains share. Set FLTSIM_MINGW_TRIPLET and
# FLTSIM_WINE before including this.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${FLTSIM_MINGW_TRIPLET})

set(CMAKE_C_COMPILER ${FLTSIM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FLTSIM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FLTSIM_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${FLTSIM_MINGW_TRIPLET}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${FLTSIM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++, GCC and thread runtimes are linked in, so that the DLL and the test
# programs need nothing but the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine of the matching width. wine64 given a 32-bit
# program runs nothing and exits 0, so the width must match.
set(CMAKE_CROSSCOMPILING_EMULATOR ${FLTSIM_WINE})
