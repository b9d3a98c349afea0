# Writes the generated help2man include file of the man page: the SYNOPSIS,
# each command's usage line, and one subsection for each command holding
# exactly what `fltsim help COMMAND` prints, so the page and the program
# cannot say different things. (The EXAMPLES are in fltsim.h2m.)
# usage: cmake -DFLTSIM=path/to/fltsim -DOUT=commands.h2m -P man_commands.cmake
execute_process(COMMAND ${FLTSIM} --help OUTPUT_VARIABLE overview RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FLTSIM} --help failed")
endif()
# The commands are the lines "  NAME  summary" after "commands:".
string(REGEX MATCH "commands:\n(  [^\n]*\n)+" listing "${overview}")
string(REGEX MATCHALL "\n  [a-z-]+" names "${listing}")

# The overview's other usage lines ("       fltsim help COMMAND ...").
string(REGEX MATCHALL "\n       fltsim [^\n]*" other_usages "${overview}")

# Left-aligned and not hyphenated: a usage line that wraps keeps its words.
set(synopsis "[SYNOPSIS]\n.ad l\n.nh\n")
set(commands "[COMMANDS]\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  execute_process(COMMAND ${FLTSIM} help ${name} OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${FLTSIM} help ${name} failed")
  endif()
  if(NOT help MATCHES "^usage: fltsim ${name}([^\n]*)")
    message(FATAL_ERROR "${FLTSIM} help ${name} does not start with its usage line")
  endif()
  set(arguments "${CMAKE_MATCH_1}")
  # roff: a backslash is \e; a line may not start with a control character;
  # in the synopsis, where the page is filled, a minus is \-.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(REPLACE "\\" "\\e" arguments "${arguments}")
  string(REPLACE "-" "\\-" arguments "${arguments}")
  string(REPLACE "-" "\\-" roff_name "${name}")
  string(APPEND synopsis "\\fBfltsim ${roff_name}\\fR${arguments}\n.br\n")
  string(APPEND commands ".SS ${name}\n.nf\n${help}.fi\n")
endforeach()
foreach(usage IN LISTS other_usages)
  string(REGEX REPLACE "^\n       fltsim" "" usage "${usage}")
  string(REPLACE "\\" "\\e" usage "${usage}")
  string(REPLACE "-" "\\-" usage "${usage}")
  string(APPEND synopsis "\\fBfltsim\\fR${usage}\n.br\n")
endforeach()
file(WRITE ${OUT} "${synopsis}.hy\n.ad\n\n${commands}")
