# LP files in every command, with models that GLPK wrote:
#
#   cmake -DTOOL=<qzpresolve> -DGLPSOL=<glpsol> -DMODEL=<model.mps> -DDIR=<scratch folder>
#         -P lp_round_trip.cmake
#
# glpsol --wlp writes the model as an LP file; solve and stats read it, and
# solve finds the MPS file's optimum. presolve writes the reduced model as LP
# (and gzipped LP), which solve reads back to the same optimum and glpsol --lp
# solves; postsolve maps glpsol's solution back and checks it against the LP
# file, and check verifies the full solution postsolve wrote. The model
# presolved straight to an LP file (a ranged row with a column of its own,
# EXPECT_RANGE_COLUMNS names it) goes through glpsol and postsolve too.
foreach(var TOOL GLPSOL MODEL DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "lp_round_trip.cmake needs -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
include(${CMAKE_CURRENT_LIST_DIR}/run_tool_ok.cmake)

function(glpsol)
  execute_process(COMMAND "${GLPSOL}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "glpsol ${ARGN}: exit code ${rc}\n${out}${err}")
  endif()
endfunction()

function(objective_of out_var text)
  if(NOT text MATCHES "\nobjective   ([^\n]*)\nverify      ok: ")
    message(FATAL_ERROR "no verified objective:\n${text}")
  endif()
  set(${out_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

glpsol(--freemps "${MODEL}" --wlp "${DIR}/model.lp")
run_tool(out solve "${MODEL}" --no-solution)
objective_of(expected "${out}")
run_tool(out solve "${DIR}/model.lp" --no-solution)
objective_of(got "${out}")
if(NOT got STREQUAL expected)
  message(FATAL_ERROR "the LP file solves to ${got}, the MPS file to ${expected}")
endif()
run_tool(out stats "${DIR}/model.lp")
if(NOT out MATCHES "^model       [^ :]+: [0-9]+ rows")
  message(FATAL_ERROR "stats of the LP file:\n${out}")
endif()

run_tool(out presolve "${DIR}/model.lp" -o "${DIR}/reduced.lp" --state "${DIR}/state.qzs")
foreach(reduced reduced.lp reduced.lp.gz)
  if(reduced STREQUAL "reduced.lp.gz")
    run_tool(out presolve "${DIR}/model.lp" -o "${DIR}/${reduced}")
  endif()
  run_tool(out solve "${DIR}/${reduced}" --no-solution)
  objective_of(got "${out}")
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "${reduced} solves to ${got}, the model to ${expected}")
  endif()
endforeach()

glpsol(--lp "${DIR}/reduced.lp" -w "${DIR}/reduced.sol")
run_tool(out postsolve --state "${DIR}/state.qzs" --solution "${DIR}/reduced.sol"
             "${DIR}/model.lp" -o "${DIR}/full.txt" --output-format text)
objective_of(got "${out}")
if(NOT got STREQUAL expected)
  message(FATAL_ERROR "postsolve of glpsol's solution: ${got}, the model's optimum ${expected}")
endif()
run_tool(out check "${DIR}/model.lp" --solution "${DIR}/full.txt")
objective_of(got "${out}")

# The model itself presolved to an LP file: its ranged rows (which an LP file
# cannot hold) get columns of their own, which postsolve folds back into the
# rows.
run_tool(out presolve "${MODEL}" -o "${DIR}/direct.lp" --state "${DIR}/direct.qzs")
glpsol(--lp "${DIR}/direct.lp" -w "${DIR}/direct.sol")
run_tool(out postsolve --state "${DIR}/direct.qzs" --solution "${DIR}/direct.sol" "${MODEL}")
objective_of(got "${out}")
if(NOT got STREQUAL expected)
  message(FATAL_ERROR "postsolve of glpsol's solution of the LP file presolve wrote: ${got}, "
                      "the model's optimum ${expected}")
endif()
if(DEFINED EXPECT_RANGE_COLUMNS)
  file(READ "${DIR}/direct.lp" direct)
  if(NOT direct MATCHES "\n ${EXPECT_RANGE_COLUMNS}: [^\n]* - 1 QZ_RANGE_${EXPECT_RANGE_COLUMNS} = 0\n")
    message(FATAL_ERROR "no range column for ${EXPECT_RANGE_COLUMNS}:\n${direct}")
  endif()
endif()
message("${out}")
