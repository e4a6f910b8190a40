# The tool between presolve and postsolve with HiGHS's files:
#
#   cmake -DTOOL=<qzpresolve> -DMODEL=<model.mps> -DDIR=<scratch folder>
#         -P highs_round_trip.cmake
#
# presolve --state writes the reduced model; solve writes the reduced model's
# optimum as a HiGHS style-0 file (the reduced model as presolve wrote it,
# with nothing left to reduce); postsolve reads it and writes the model's
# solution as style 0 again, which `check` verifies against the model with the
# same objective. A sparse style-4 file of the reduced optimum (its nonzero
# values only) postsolves to a solution whose values check too.
foreach(var TOOL MODEL DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "highs_round_trip.cmake needs -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")

include(${CMAKE_CURRENT_LIST_DIR}/run_tool_ok.cmake)
# The tool run, which must also say its solution is verified.
function(run_verified out_var)
  run_tool(out ${ARGN})
  if(NOT out MATCHES "\nverify      ok: ")
    message("${out}")
    message(FATAL_ERROR "qzpresolve ${ARGN}: not verified")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

run_tool(out presolve "${MODEL}" -o "${DIR}/reduced.mps" --state "${DIR}/state.qzs")
run_verified(out solve "${DIR}/reduced.mps" --procedures 0 --no-scaling --no-solution
             --write-solution "${DIR}/reduced.sol" --format highs)
file(READ "${DIR}/reduced.sol" reduced)
if(NOT reduced MATCHES "^Model status\nOptimal\n\n# Primal solution values\nFeasible\nObjective ")
  message(FATAL_ERROR "not a HiGHS style-0 file:\n${reduced}")
endif()
run_verified(post postsolve --state "${DIR}/state.qzs" --solution "${DIR}/reduced.sol"
              -o "${DIR}/full.sol" --output-format highs)
if(NOT post MATCHES "\nsolution    [^\n]*reduced[.]sol: optimal\n" OR
   NOT post MATCHES "\nobjective   ([^\n]*)\n")
  message(FATAL_ERROR "postsolve did not read the solution as optimal:\n${post}")
endif()
set(objective "${CMAKE_MATCH_1}")
string(REGEX REPLACE "([.+])" "[\\1]" objective_pattern "${objective}")
run_verified(checked check "${MODEL}" --solution "${DIR}/full.sol")
if(NOT checked MATCHES "\nobjective   ${objective_pattern}\nverify      ok: [^\n]*basic ")
  message(FATAL_ERROR "check of the postsolved file (objective ${objective}):\n${checked}")
endif()

# Style 4 from the style-0 file: the nonzero column values with their index.
string(REGEX MATCH "# Columns ([0-9]+)\n" head "${reduced}")
set(columns "${CMAKE_MATCH_1}")
string(FIND "${reduced}" "${head}" at)
string(LENGTH "${head}" skip)
math(EXPR at "${at} + ${skip}")
string(SUBSTRING "${reduced}" ${at} -1 rest)
string(REGEX REPLACE "\n# Rows.*" "" rest "${rest}")
string(REPLACE "\n" ";" lines "${rest}")
set(sparse "")
set(count 0)
set(index 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES " 0$")
    string(APPEND sparse "${line} ${index}\n")
    math(EXPR count "${count} + 1")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
if(NOT index EQUAL columns)
  message(FATAL_ERROR "${index} column lines, the header says ${columns}")
endif()
file(WRITE "${DIR}/reduced4.sol" "Model status\nOptimal\n\n# Primal solution values\nFeasible\n# Columns -${count}\n${sparse}")
run_verified(sparse_post postsolve --state "${DIR}/state.qzs" --solution "${DIR}/reduced4.sol")
if(NOT sparse_post MATCHES "primal values only[^\n]*\n(.*\n)?objective   ${objective_pattern}\nverify      ok: [^\n]*duals not known")
  message(FATAL_ERROR "postsolve of the style-4 file:\n${sparse_post}")
endif()
message("${checked}")
