# Warnings and sanitizers, applied to every fltsim target through one
# interface library.
add_library(fltsim_options INTERFACE)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(fltsim_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wnull-dereference
    -Wformat=2 -Wimplicit-fallthrough)
  # GCC 12 reports -Wrestrict falsely inside libstdc++'s string append when
  # optimising (GCC bug 105329); the warning stays on for other compilers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(fltsim_options INTERFACE -Wno-restrict)
  endif()
  if(FLTSIM_WERROR)
    target_compile_options(fltsim_options INTERFACE -Werror)
  endif()
  if(FLTSIM_SANITIZE)
    target_compile_options(fltsim_options INTERFACE
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(fltsim_options INTERFACE -fsanitize=address,undefined)
  endif()
endif()
