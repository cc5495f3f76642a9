# doorstep-gas where doorstep stops on a longword RAM-call reference in a
# word-sized operand: doorstep's message and status pass through, and the
# StopPoint record named on standard error is the expected one, lets
# doorstep list the program and doorstep-gas write a source that builds it.
#   cmake -DGAS=... -DDOORSTEP=... -DPYTHON=... -DFILES=... -DWORK=... -P gas-ramstop.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${FILES}/ramstop.stop stop)
execute_process(COMMAND ${PYTHON} ${GAS} --doorstep ${DOORSTEP} ${FILES}/ramstop.89z
                        ${FILES}/ramstop.nfo
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT out STREQUAL "")
  message(FATAL_ERROR "status ${status}, expected doorstep's 1 and no source:\n${out}${err}")
endif()
foreach(regex
    "^Erreur : RAM call should be WORD\\.\n"
    "_RAM_CALL_005, a longword RAM-call reference at \\$[0-9A-F]+, in a word-sized operand of the instruction at \\$00${stop} \\(words 3038 0000 0000\\)"
    "the flow runs into \\$00${stop} from the line at \\$[0-9A-F]+: jsr L[0-9A-F]+\\(pc\\) \\(a call that does not return\\?\\)"
    "the info-file record \"StopPoint =${stop}\" lets the listing through")
  if(NOT err MATCHES "${regex}")
    message(FATAL_ERROR "standard error does not match ${regex}:\n${err}")
  endif()
endforeach()
file(WRITE ${WORK}/ramstop.nfo "StopPoint =${stop}\n")
execute_process(COMMAND ${DOORSTEP} ${FILES}/ramstop.89z ${WORK}/ramstop.nfo
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "doorstep still fails with StopPoint =${stop}: status ${status}")
endif()
# With it, the source builds the program back.
execute_process(COMMAND ${PYTHON} ${GAS} --doorstep ${DOORSTEP} --check -o ${WORK}/ramstop.s
                        ${FILES}/ramstop.89z ${WORK}/ramstop.nfo
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/ramstop.s)
  message(FATAL_ERROR "doorstep-gas --check with StopPoint =${stop}: status ${status}\n${err}")
endif()
