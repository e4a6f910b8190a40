# Runs the qzpresolve tool once and checks how it ended:
#
#   cmake -DTOOL=<qzpresolve> -DEXPECT_EXIT=<code> [-DEXPECT_STDERR=<regex>]
#         -P run_tool.cmake -- <arguments of the tool>
#
# The exit code must be EXPECT_EXIT. With EXPECT_STDERR, stderr must be exactly
# one line and match the regular expression; without it, stderr must be empty.
# When everything holds, the tool's stdout is printed as it came, for the
# test's PASS_REGULAR_EXPRESSION. Otherwise the script fails and shows the
# output with every line behind "| ", so that a pattern anchored at a line
# start cannot match it.
if(NOT DEFINED TOOL OR NOT DEFINED EXPECT_EXIT)
  message(FATAL_ERROR "run_tool.cmake needs -DTOOL=... and -DEXPECT_EXIT=...")
endif()

set(arguments)
set(seen_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(k RANGE ${last})
  if(seen_separator)
    list(APPEND arguments "${CMAKE_ARGV${k}}")
  elseif(CMAKE_ARGV${k} STREQUAL "--")
    set(seen_separator TRUE)
  endif()
endforeach()

execute_process(COMMAND "${TOOL}" ${arguments}
                RESULT_VARIABLE exit_code
                OUTPUT_VARIABLE out
                ERROR_VARIABLE err)

set(faults)
if(NOT exit_code STREQUAL "${EXPECT_EXIT}")
  list(APPEND faults "exit code ${exit_code}, expected ${EXPECT_EXIT}")
endif()
if(DEFINED EXPECT_STDERR)
  # One line: a single line terminator, at the end.
  string(FIND "${err}" "\n" first_newline)
  string(LENGTH "${err}" err_length)
  math(EXPR one_line_end "${err_length} - 1")
  if(NOT first_newline EQUAL one_line_end OR err_length LESS 2)
    list(APPEND faults "stderr is not exactly one line")
  elseif(NOT err MATCHES "${EXPECT_STDERR}")
    list(APPEND faults "stderr does not match '${EXPECT_STDERR}'")
  endif()
elseif(NOT err STREQUAL "")
  list(APPEND faults "stderr is not empty")
endif()

if(faults)
  string(JOIN "; " faults ${faults})
  string(JOIN " " arguments ${arguments})
  string(REGEX REPLACE "\n$" "" out "${out}")
  string(REGEX REPLACE "\n$" "" err "${err}")
  string(REPLACE "\n" "\n| " out "| ${out}")
  string(REPLACE "\n" "\n| " err "| ${err}")
  message("stdout:\n${out}\nstderr:\n${err}")
  message(FATAL_ERROR "qzpresolve ${arguments}: ${faults}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${out}")
