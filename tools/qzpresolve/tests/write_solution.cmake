# Solves a model with `qzpresolve solve --write-solution` in the text format
# and checks the file:
#
#   cmake -DTOOL=<qzpresolve> -DMODEL=<model.mps> -DSOLUTION=<file to write>
#         -P write_solution.cmake
#
# The file starts with the format's line, names the model, says the status,
# the objective and that the basis is known, and has one line per column and
# row of the model, in its order, with a status each; CRUDE3 of the bundled
# refinery example is fixed at 20.
foreach(var TOOL MODEL SOLUTION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "write_solution.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE "${SOLUTION}")
execute_process(COMMAND "${TOOL}" solve "${MODEL}" --write-solution "${SOLUTION}" --quiet
                        --no-solution
                RESULT_VARIABLE exit_code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT exit_code STREQUAL "0" OR NOT err STREQUAL "")
  message("${out}${err}")
  message(FATAL_ERROR "qzpresolve solve --write-solution: exit code ${exit_code}")
endif()
if(NOT out MATCHES "\nwritten     [^\n]*\n")
  message(FATAL_ERROR "no 'written' line:\n${out}")
endif()
file(READ "${SOLUTION}" text)
set(number "-?[0-9][0-9.e+-]*")
set(status "(basic|lower|upper|superbasic)")
if(NOT text MATCHES "^qzpresolve solution 1\nmodel REFINERY\nstatus optimal\nobjective ${number}\nbasis known\n")
  message(FATAL_ERROR "the head of the solution file is wrong:\n${text}")
endif()
string(REGEX MATCHALL "\ncolumn [^ \n]+ ${number} ${number} ${status}" columns "${text}")
string(REGEX MATCHALL "\nrow [^ \n]+ ${number} ${number} ${status}" rows "${text}")
list(LENGTH columns column_count)
list(LENGTH rows row_count)
if(NOT column_count EQUAL 15 OR NOT row_count EQUAL 12)
  message(FATAL_ERROR "${column_count} column lines and ${row_count} row lines, expected 15 and 12:\n${text}")
endif()
if(NOT text MATCHES "\ncolumn CRUDE3 20 ")
  message(FATAL_ERROR "CRUDE3 is not at 20:\n${text}")
endif()
message("${text}")
