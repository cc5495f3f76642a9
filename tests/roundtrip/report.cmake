# Runs the round-trip checker once and compares its exit status, standard
# output and standard error with a file written by hand:
#   cmake -DPYTHON=... -DCHECKER=... -DWORK=... -DEXPECT=FILE
#         [-DFAULT_GAS=... -DFAULT=NAME] -DARGS=a|b|c -P report.cmake
# The file holds "status N", then "stdout:" and the lines of standard
# output, then "stderr:" and those of standard error. The folder WORK (the
# checker's --keep) is written {work} there, and the line number in an
# assembler message "prog.s:N:".
string(REPLACE "|" ";" ARGS "${ARGS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(env)
if(DEFINED FAULT)
  set(env ${CMAKE_COMMAND} -E env FAULT_GAS=${FAULT_GAS} FAULT=${FAULT})
endif()
execute_process(COMMAND ${env} ${PYTHON} ${CHECKER} --keep ${WORK} ${ARGS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(got "status ${status}\nstdout:\n${out}stderr:\n${err}")
string(REPLACE "${WORK}" "{work}" got "${got}")
string(REGEX REPLACE "prog\\.s:[0-9]+:" "prog.s:N:" got "${got}")
file(READ ${EXPECT} want)
if(NOT got STREQUAL want)
  file(WRITE ${WORK}/got.txt "${got}")
  message(FATAL_ERROR "the checker's report differs from ${EXPECT} (got in ${WORK}/got.txt):\n"
                      "${got}")
endif()
