# cmake --install: the header, the library, the command-line host, and the
# two ways hosts find them: a CMake package (find_package(fltsim) gives
# fltsim::fltsim) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(FLTSIM_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/fltsim)

install(TARGETS fltsim EXPORT fltsimTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/fltsim.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET fltsim_cli)
  install(TARGETS fltsim_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(FLTSIM_MAN_PAGE)
    install(FILES ${FLTSIM_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  if(NOT WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/cli/share/fltsim.bash-completion
      DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME fltsim)
  endif()
endif()

# Everything the rules above copy, and nothing else (no tests): what
# scripts/demo.sh builds, so that `cmake --install` may follow it.
add_custom_target(fltsim_installable)
add_dependencies(fltsim_installable fltsim)
if(TARGET fltsim_cli)
  add_dependencies(fltsim_installable fltsim_cli)
endif()
if(TARGET fltsim_man)
  add_dependencies(fltsim_installable fltsim_man)
endif()

install(EXPORT fltsimTargets NAMESPACE fltsim:: DESTINATION ${FLTSIM_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/fltsimConfig.cmake.in
  ${PROJECT_BINARY_DIR}/fltsimConfig.cmake
  INSTALL_DESTINATION ${FLTSIM_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/fltsimConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/fltsimConfig.cmake ${PROJECT_BINARY_DIR}/fltsimConfigVersion.cmake
  DESTINATION ${FLTSIM_CMAKE_DIR})

# The .pc file finds the prefix from where it lies, so an installed tree can
# be moved (or staged with DESTDIR) and still be found.
file(RELATIVE_PATH FLTSIM_PC_TO_PREFIX
  "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" FLTSIM_PC_TO_PREFIX "${FLTSIM_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/fltsim.pc.in ${PROJECT_BINARY_DIR}/fltsim.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/fltsim.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
