# Tiles the bundled example three times, then solves the tiled LP with the
# tool: the linking rows do not bind, so its optimum is three times the
# example's (-2412.947368421), and the rows and columns carry their copy's
# prefix. The file is gzipped, as the benchmark writes its models.
#   cmake -DTILE=... -DTOOL=... -DMODEL=.../refinery.mps -DOUT=.../tiled.mps.gz -P tile_test.cmake
file(REMOVE ${OUT})
execute_process(COMMAND ${TILE} --nnz 100 ${OUT} ${MODEL}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES ": 3 copies, 41 rows, 45 columns, 129 nonzeros\n$")
  message(FATAL_ERROR "qz_tile exited with ${rc}:\n${out}${err}")
endif()
execute_process(COMMAND ${TOOL} solve ${OUT} --quiet
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the tool exited with ${rc} on the tiled model:\n${out}${err}")
endif()
foreach(expected "(^|\n)model       TILED: 41 rows, 45 columns, 129 nonzeros\n"
                 "\nobjective   -7[.]23884210526[0-9]e[+]03\n"
                 "\nverify      ok: [^\n]*k[0-2]_")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "no '${expected}' in the tool's output:\n${out}")
  endif()
endforeach()
# Bad arguments are one error line and exit 2.
execute_process(COMMAND ${TILE} ${OUT} ${MODEL}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "^qz_tile: --nnz is missing\n")
  message(FATAL_ERROR "without --nnz: exit ${rc}, '${err}'")
endif()
