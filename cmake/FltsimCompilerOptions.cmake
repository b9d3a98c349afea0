# Warnings and sanitizers, applied to every fltsim target through one
# interface library.
add_library(fltsim_options INTERFACE)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(fltsim_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wnull-dereference
    -Wformat=2 -Wimplicit-fallthrough)
  if(FLTSIM_WERROR)
    target_compile_options(fltsim_options INTERFACE -Werror)
  endif()
  if(FLTSIM_SANITIZE)
    target_compile_options(fltsim_options INTERFACE
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(fltsim_options INTERFACE -fsanitize=address,undefined)
  endif()
endif()
