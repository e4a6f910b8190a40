# Builds and runs the outside project in consumer/, either against an install
# of this build staged under WORK_DIR/prefix (MODE install) or with
# add_subdirectory on the source tree (MODE subdirectory). In install mode the
# C program is also built by hand from what qzpresolve.pc says.
#
#   cmake -DMODE=install|subdirectory -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=...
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

if(MODE STREQUAL "install")
  set(prefix ${WORK_DIR}/prefix)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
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

if(MODE STREQUAL "install" AND PKG_CONFIG)
  file(GLOB pc_file ${prefix}/*/qzpresolve.pc ${prefix}/*/*/qzpresolve.pc)
  get_filename_component(pc_dir "${pc_file}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
  run(${PKG_CONFIG} --cflags --libs qzpresolve)
  string(STRIP "${run_output}" pc_flags)
  separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
  separate_arguments(extra UNIX_COMMAND "${FLAGS}")
  run(${C_COMPILER} ${extra} ${consumer}/consumer.c ${pc_flags} -o ${WORK_DIR}/pc_consumer)
  string(REGEX MATCH "-L[^ ;]+" libdir_flag "${pc_flags}")
  string(SUBSTRING "${libdir_flag}" 2 -1 libdir)
  expect_ok(${WORK_DIR}/pc_consumer ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir})
endif()
