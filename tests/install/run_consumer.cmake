# Builds and runs the outside project in consumer/, either against an install
# of this build staged under WORK_DIR/prefix (MODE install), against an install
# of the libraries built static in a build of their own (MODE static), or with
# add_subdirectory on the source tree (MODE subdirectory). In both install
# modes the C and the C++ program are also built by hand from what
# qzpresolve.pc and qzpresolve-cpp.pc say. When the install has the tool, the
# installed bin/qzpresolve solves the bundled example, finding its libraries
# from the prefix, and its manual page is there.
#
#   cmake -DMODE=install|static|subdirectory -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=...
#         -DGENERATOR=... -DC_COMPILER=... -DCXX_COMPILER=... [-DPKG_CONFIG=...]
#         [-DFLAGS=...] -P run_consumer.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${rc}): ${command}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_ok program)
  run(${ARGN} ${program})
  if(NOT run_output MATCHES " ok")
    message(FATAL_ERROR "${program}: ${run_output}")
  endif()
  message(STATUS "${run_output}")
endfunction()

set(consumer ${SOURCE_DIR}/tests/install/consumer)
file(REMOVE_RECURSE ${WORK_DIR})
set(configure ${CMAKE_COMMAND} -S ${consumer} -B ${WORK_DIR}/build -G "${GENERATOR}"
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=Release)
if(FLAGS)
  list(APPEND configure "-DCMAKE_C_FLAGS=${FLAGS}" "-DCMAKE_CXX_FLAGS=${FLAGS}"
       "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
endif()

if(MODE STREQUAL "install" OR MODE STREQUAL "static")
  set(prefix ${WORK_DIR}/prefix)
  set(installed ${BUILD_DIR})
  if(MODE STREQUAL "static")
    # The libraries alone, static.
    set(installed ${WORK_DIR}/library)
    set(library_configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${installed} -G "${GENERATOR}"
        -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DQZ_BUILD_TESTS=OFF
        -DQZ_BUILD_TOOL=OFF -DQZ_BUILD_EXAMPLES=OFF)
    if(FLAGS)
      list(APPEND library_configure "-DCMAKE_C_FLAGS=${FLAGS}" "-DCMAKE_CXX_FLAGS=${FLAGS}")
    endif()
    run(${library_configure})
    run(${CMAKE_COMMAND} --build ${installed} --parallel 4)
  endif()
  run(${CMAKE_COMMAND} --install ${installed} --prefix ${prefix})
  run(${configure} -DCMAKE_PREFIX_PATH=${prefix} -DQZ_EXPECT_PREFIX=${prefix}
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
elseif(MODE STREQUAL "subdirectory")
  run(${configure} -DQZ_SOURCE=${SOURCE_DIR})
else()
  message(FATAL_ERROR "MODE is install or subdirectory, not '${MODE}'")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
expect_ok(${WORK_DIR}/build/c_consumer)
expect_ok(${WORK_DIR}/build/cpp_consumer)

# A program linked against the static libraries needs neither of them at run
# time.
function(expect_no_shared_qzpresolve program)
  find_program(readelf NAMES readelf)
  if(NOT readelf)
    return()
  endif()
  run(${readelf} -d ${program})
  if(run_output MATCHES "libqzpresolve")
    message(FATAL_ERROR "${program} needs a shared qzpresolve library:\n${run_output}")
  endif()
endfunction()
if(MODE STREQUAL "static")
  expect_no_shared_qzpresolve(${WORK_DIR}/build/c_consumer)
  expect_no_shared_qzpresolve(${WORK_DIR}/build/cpp_consumer)
endif()

if((MODE STREQUAL "install" OR MODE STREQUAL "static") AND PKG_CONFIG)
  file(GLOB pc_file ${prefix}/*/qzpresolve.pc ${prefix}/*/*/qzpresolve.pc)
  get_filename_component(pc_dir "${pc_file}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
  set(static_flag "")
  if(MODE STREQUAL "static")
    set(static_flag --static)
  endif()
  separate_arguments(extra UNIX_COMMAND "${FLAGS}")
  foreach(kind c cpp)
    if(kind STREQUAL "c")
      set(package qzpresolve)
      set(compiler ${C_COMPILER})
      set(source ${consumer}/consumer.c)
      set(standard "")
    else()
      set(package qzpresolve-cpp)
      set(compiler ${CXX_COMPILER})
      set(source ${consumer}/consumer.cpp)
      set(standard -std=c++17)
    endif()
    run(${PKG_CONFIG} ${static_flag} --cflags --libs ${package})
    string(STRIP "${run_output}" pc_flags)
    separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
    run(${compiler} ${extra} ${standard} ${source} ${pc_flags} -o ${WORK_DIR}/pc_${kind}_consumer)
    # Linked against a prefix that is not the system's, a program finds the
    # shared libraries there through LD_LIBRARY_PATH (or an rpath of its own).
    string(REGEX MATCH "-L[^ ;]+" libdir_flag "${pc_flags}")
    string(SUBSTRING "${libdir_flag}" 2 -1 libdir)
    expect_ok(${WORK_DIR}/pc_${kind}_consumer ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir})
    if(MODE STREQUAL "static")
      expect_no_shared_qzpresolve(${WORK_DIR}/pc_${kind}_consumer)
    endif()
  endforeach()
endif()

# The installed tool, run with nothing pointing at the build tree: it finds
# its libraries through its RUNPATH, relative to the prefix, which is moved
# first so that no absolute path into the build or the first prefix serves.
if(MODE STREQUAL "install" AND EXISTS ${prefix}/bin/qzpresolve)
  set(moved ${WORK_DIR}/moved-prefix)
  file(RENAME ${prefix} ${moved})
  file(GLOB man_page ${moved}/share/man/man1/qzpresolve.1)
  if(NOT man_page)
    message(FATAL_ERROR "no manual page share/man/man1/qzpresolve.1 in the install")
  endif()
  file(READ ${man_page} page)
  if(NOT page MATCHES "^[.]TH QZPRESOLVE 1 " OR NOT page MATCHES "\n[.]SS check\n")
    message(FATAL_ERROR "the manual page is not the tool's:\n${page}")
  endif()
  run(${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${moved}/bin/qzpresolve solve
      ${SOURCE_DIR}/examples/refinery.mps --quiet --no-solution)
  if(NOT run_output MATCHES "\nverify      ok: ")
    message(FATAL_ERROR "the installed tool did not verify the example:\n${run_output}")
  endif()
  message(STATUS "installed tool: ${run_output}")
  file(RENAME ${moved} ${prefix})
endif()
