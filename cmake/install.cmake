# Install rules: the two libraries (shared, or static with
# BUILD_SHARED_LIBS=OFF), both headers, the CMake package
# (find_package(qzpresolve) with qzpresolve::qzpresolve and qzpresolve::cpp),
# qzpresolve.pc for the C library and qzpresolve-cpp.pc for the C++ API. The
# tool and its manual page are installed by tools/qzpresolve. Both the package and the .pc file locate the install
# from where they lie, so an install moved or staged elsewhere still works.
include(CMakePackageConfigHelpers)

set(QZ_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qzpresolve)

install(TARGETS qzpresolve qzpresolve_cpp EXPORT qzpresolveTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/qzpresolve.h ${PROJECT_SOURCE_DIR}/include/qzpresolve.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT qzpresolveTargets NAMESPACE qzpresolve:: DESTINATION ${QZ_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qzpresolveConfig.cmake.in
  ${PROJECT_BINARY_DIR}/qzpresolveConfig.cmake INSTALL_DESTINATION ${QZ_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qzpresolveConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/qzpresolveConfig.cmake
              ${PROJECT_BINARY_DIR}/qzpresolveConfigVersion.cmake
  DESTINATION ${QZ_CMAKE_DIR})

# The .pc file names its prefix relative to its own folder (pcfiledir) when
# the install folders are relative to the prefix.
set(QZ_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(QZ_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(QZ_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(QZ_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH QZ_PC_UP "/prefix/${QZ_PC_DIR}" "/prefix")
  string(REGEX REPLACE "/$" "" QZ_PC_UP "${QZ_PC_UP}")
  set(QZ_PC_PREFIX "\${pcfiledir}/${QZ_PC_UP}")
  set(QZ_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(QZ_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# The shared C++ API library finds the C library through its own RUNPATH, so
# its users link it alone; the static one needs the C library behind it.
if(BUILD_SHARED_LIBS)
  set(QZ_PC_CPP_REQUIRES "Requires.private: qzpresolve")
else()
  set(QZ_PC_CPP_REQUIRES "Requires: qzpresolve")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/qzpresolve.pc.in ${PROJECT_BINARY_DIR}/qzpresolve.pc @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/qzpresolve-cpp.pc.in ${PROJECT_BINARY_DIR}/qzpresolve-cpp.pc
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qzpresolve.pc ${PROJECT_BINARY_DIR}/qzpresolve-cpp.pc
        DESTINATION ${QZ_PC_DIR})
