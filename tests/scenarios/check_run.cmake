# Runs korvalin-sim (or the game) and checks its exit code and what it
# printed, for the runner's own tests whose scripts are meant to fail.
#   -DSIM=program -DARGS=arg|arg|... -DEXIT=code -DEXPECT1=regex [-DEXPECT2=regex ...]
# The patterns are matched against standard output, or against standard error
# when nothing was printed to standard output.
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${SIM} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
message("${out}${err}")
if(NOT code EQUAL EXIT)
  message(FATAL_ERROR "${SIM} exited with ${code}, not ${EXIT}")
endif()
if(out STREQUAL "")
  set(out "${err}")
endif()
foreach(n 1 2 3 4)
  if(DEFINED EXPECT${n} AND NOT out MATCHES "${EXPECT${n}}")
    message(FATAL_ERROR "the output lacks /${EXPECT${n}}/")
  endif()
endforeach()
