# Fails unless the shared library exports exactly the C entry points and the
# two data symbols. Run as: cmake -DNM=... -DLIBRARY=... -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
    set(symbol "${CMAKE_MATCH_1}")
    # AddressSanitizer adds an ODR indicator for each exported variable.
    if(NOT symbol MATCHES "^__odr_asan[.]")
      list(APPEND exported "${symbol}")
    endif()
  endif()
endforeach()
list(SORT exported)
set(expected libqzpresolve_build_date libqzpresolve_version permuteInactiveRows presolveDriver ts_pstsol)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported symbols: ${exported}\nexpected: ${expected}")
endif()
message(STATUS "exports: ${exported}")
