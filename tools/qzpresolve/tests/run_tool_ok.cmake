# run_tool(OUT_VAR ARGS...) for the scripts that run the tool several times.
# Runs the tool, which must exit 0 with nothing on stderr; its stdout goes
# into out_var.
function(run_tool out_var)
  execute_process(COMMAND "${TOOL}" ${ARGN} --quiet
                  RESULT_VARIABLE exit_code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(JOIN " " command ${ARGN})
  if(NOT exit_code STREQUAL "0" OR NOT err STREQUAL "")
    message("${out}${err}")
    message(FATAL_ERROR "qzpresolve ${command}: exit code ${exit_code}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()
