# Writes the tool's manual page from its own help texts:
#
#   cmake -DTOOL=<qzpresolve> -DOUT=<qzpresolve.1> -DVERSION=<x.y.z> -P make_man_page.cmake
#
# NAME and SYNOPSIS come from `qzpresolve --help`, the rest of its text is the
# DESCRIPTION (without the usage lines), and `qzpresolve COMMAND --help` of every command it lists
# makes a subsection of COMMANDS. The texts are set as they are printed.
foreach(var TOOL OUT VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_man_page.cmake needs -D${var}=...")
  endif()
endforeach()

function(help out_var)
  execute_process(COMMAND "${TOOL}" ${ARGN} --help RESULT_VARIABLE rc OUTPUT_VARIABLE text
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR text STREQUAL "")
    message(FATAL_ERROR "qzpresolve ${ARGN} --help: exit code ${rc}\n${err}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Text as roff lines set without filling: backslashes escaped, a leading dot
# or quote kept from being a request.
function(roff out_var text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${out_var} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

help(main)
# The usage lines up to the first blank line, and the commands it lists.
string(FIND "${main}" "\n\n" end)
string(SUBSTRING "${main}" 0 ${end} usage)
string(REGEX REPLACE "(^|\n)usage: " "\\1" usage "${usage}")
string(REGEX REPLACE "(^|\n)       qzpresolve" "\\1qzpresolve" usage "${usage}")
string(REGEX REPLACE "\n       " "\n" usage "${usage}")
string(REGEX MATCH "\ncommands:\n(  [^\n]*\n)+" listed "${main}")
string(REGEX MATCHALL "\n  [a-z]+ " words "${listed}")
set(commands "")
foreach(word IN LISTS words)
  string(STRIP "${word}" word)
  list(APPEND commands "${word}")
endforeach()
if(NOT commands)
  message(FATAL_ERROR "no commands in qzpresolve --help:\n${main}")
endif()

string(TIMESTAMP date "%Y-%m-%d" UTC)
roff(synopsis "${usage}\n")
math(EXPR end "${end} + 2")
string(SUBSTRING "${main}" ${end} -1 rest)
roff(description "${rest}")
set(page ".TH QZPRESOLVE 1 \"${date}\" \"qzpresolve ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nqzpresolve \\- presolve linear programs, solve them with CLP, and map\n"
                   "any solver's solution back\n")
string(APPEND page ".SH SYNOPSIS\n${synopsis}.SH DESCRIPTION\n${description}.SH COMMANDS\n")
foreach(command IN LISTS commands)
  help(text ${command})
  roff(text "${text}")
  string(APPEND page ".SS ${command}\n${text}")
endforeach()
file(WRITE "${OUT}" "${page}")
