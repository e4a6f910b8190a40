# Writes the reduced model with `qzpresolve presolve -o` and solves it again:
#
#   cmake -DTOOL=<qzpresolve> -DMODEL=<model.mps> -DREDUCED=<file to write>
#         -P roundtrip.cmake
#
# The written file must hold the reduced problem in the model's sense (its
# sizes are the ones presolve reported, and the reduction presolve reported
# is the difference to the model's sizes, plus the column that carries a
# non-zero objective constant) and solve, verified, to the objective of the
# original model within 1e-9 relative.
foreach(var TOOL MODEL REDUCED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "roundtrip.cmake needs -D${var}=...")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/run_tool_ok.cmake)

# The text after a line's 12-character tag.
function(field out_var text tag)
  if(NOT text MATCHES "(^|\n)${tag} +([^\n]*)")
    message("${text}")
    message(FATAL_ERROR "no '${tag}' line in the output above")
  endif()
  set(${out_var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# A number printed as "-2.412947368421e+03" as an integer mantissa of all its
# digits and the power of ten of its last digit.
function(decimal text mantissa_var exponent_var)
  if(NOT text MATCHES "^(-?)([0-9])\\.([0-9]+)e([-+][0-9]+)$")
    message(FATAL_ERROR "'${text}' is not a number in %e format")
  endif()
  string(LENGTH "${CMAKE_MATCH_3}" decimals)
  string(REGEX REPLACE "^0+(.)" "\\1" digits "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
  math(EXPR mantissa "${CMAKE_MATCH_1}${digits}")
  math(EXPR exponent "${CMAKE_MATCH_4} - ${decimals}")
  set(${mantissa_var} ${mantissa} PARENT_SCOPE)
  set(${exponent_var} ${exponent} PARENT_SCOPE)
endfunction()

file(REMOVE "${REDUCED}")
run_tool(presolved presolve "${MODEL}" -o "${REDUCED}")
if(NOT EXISTS "${REDUCED}")
  message(FATAL_ERROR "presolve -o did not write ${REDUCED}:\n${presolved}")
endif()
run_tool(original solve "${MODEL}" --no-solution)
run_tool(again solve "${REDUCED}" --no-solution)

# "NAME: 12 rows, 15 columns, 38 nonzeros[, maximise]" as a list of the three
# sizes and the sense.
function(model_line out_var text)
  field(line "${text}" "model")
  if(NOT line MATCHES "^[^:]*: ([0-9]+) rows, ([0-9]+) columns, ([0-9]+) nonzeros(, maximise)?$")
    message(FATAL_ERROR "'${line}' is not a model line")
  endif()
  set(sense min)
  if(CMAKE_MATCH_4)
    set(sense max)
  endif()
  set(${out_var} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${sense} PARENT_SCOPE)
endfunction()

model_line(model "${presolved}")
model_line(written "${again}")
field(summary "${presolved}" "presolve")
set(number "([0-9]+) \\(([-+][0-9]+)\\)")
if(NOT summary MATCHES "^rows ${number}, columns ${number}, nonzeros ${number}$")
  message(FATAL_ERROR "'${summary}' is not a reduction summary")
endif()
set(reduced ${CMAKE_MATCH_1} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5})
set(changes ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_6})
set(extra 0 0 0)
if(presolved MATCHES "\nconstant    column [^ \n]+ carries the objective constant ")
  set(extra 0 1 0)
endif()
foreach(k RANGE 2)
  list(GET model ${k} before)
  list(GET reduced ${k} after)
  list(GET changes ${k} change)
  list(GET written ${k} in_file)
  list(GET extra ${k} added)
  math(EXPR expected "${before} + ${change}")
  math(EXPR expected_in_file "${after} + ${added}")
  if(NOT expected EQUAL after OR NOT in_file EQUAL expected_in_file)
    message(FATAL_ERROR "presolve reported '${summary}' for '${model}', the written file has '${written}'")
  endif()
endforeach()
list(GET model 3 sense)
list(GET written 3 written_sense)
if(NOT sense STREQUAL written_sense)
  message(FATAL_ERROR "the model's sense is ${sense}, the written file's ${written_sense}")
endif()

field(objective1 "${original}" "objective")
field(objective2 "${again}" "objective")
decimal("${objective1}" m1 e1)
decimal("${objective2}" m2 e2)
# Bring both to the smaller power of ten (values that agree differ in it by
# at most one), then compare |m1 - m2| with 1e-9 of the larger magnitude.
math(EXPR shift "${e1} - ${e2}")
if(shift EQUAL 1)
  math(EXPR m1 "${m1} * 10")
elseif(shift EQUAL -1)
  math(EXPR m2 "${m2} * 10")
elseif(NOT shift EQUAL 0)
  message(FATAL_ERROR "objective ${objective1} of ${MODEL}, but ${objective2} of ${REDUCED}")
endif()
math(EXPR difference "${m1} - ${m2}")
string(REGEX REPLACE "^-" "" difference "${difference}")
string(REGEX REPLACE "^-" "" magnitude1 "${m1}")
string(REGEX REPLACE "^-" "" magnitude2 "${m2}")
set(magnitude ${magnitude1})
if(magnitude2 GREATER magnitude1)
  set(magnitude ${magnitude2})
endif()
math(EXPR allowed "${magnitude} / 1000000000")
if(difference GREATER allowed)
  message(FATAL_ERROR "objective ${objective1} of ${MODEL}, but ${objective2} of ${REDUCED}")
endif()
message("objective ${objective1} of the model, ${objective2} of the written reduced model")
