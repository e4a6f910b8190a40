# The files qzpresolve_unverified_solution_* wrote carry the failed check in
# their status lines:
#   cmake -DGLPK=<glpk file> -DTEXT=<text file> -P unverified_files.cmake
file(READ "${GLPK}" glpk)
file(READ "${TEXT}" text)
if(NOT glpk MATCHES "\nc Status:     UNDEFINED\n" OR NOT glpk MATCHES "\ns bas [0-9]+ [0-9]+ u u ")
  message(FATAL_ERROR "${GLPK} does not say that the check failed:\n${glpk}")
endif()
if(NOT text MATCHES "\nstatus unverified\n")
  message(FATAL_ERROR "${TEXT} does not say that the check failed:\n${text}")
endif()
