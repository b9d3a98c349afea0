# Writes the help2man include file of the man page: one subsection for each
# command, holding exactly what `fltsim help COMMAND` prints, so the page
# and the program cannot say different things.
# usage: cmake -DFLTSIM=path/to/fltsim -DOUT=commands.h2m -P man_commands.cmake
execute_process(COMMAND ${FLTSIM} --help OUTPUT_VARIABLE overview RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FLTSIM} --help failed")
endif()
# The commands are the lines "  NAME  summary" after "commands:".
string(REGEX MATCH "commands:\n(  [^\n]*\n)+" listing "${overview}")
string(REGEX MATCHALL "\n  [a-z-]+" names "${listing}")

set(page "[COMMANDS]\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  execute_process(COMMAND ${FLTSIM} help ${name} OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${FLTSIM} help ${name} failed")
  endif()
  # roff: a backslash is \e; a line may not start with a control character.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND page ".SS ${name}\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${OUT} "${page}")
