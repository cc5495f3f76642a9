# Exit statuses and messages of doorstep-gas:
#   cmake -DGAS=... -DDOORSTEP=... -DPYTHON=... -DEXAMPLES=... -DWORK=... -P gas-status.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# expect(STATUS STDERR-REGEX args...)
function(expect status regex)
  execute_process(COMMAND ${PYTHON} ${GAS} ${ARGN} RESULT_VARIABLE got OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT got STREQUAL status)
    message(FATAL_ERROR "doorstep-gas ${ARGN}: status ${got}, expected ${status}\n${err}")
  endif()
  if(NOT err MATCHES "${regex}")
    message(FATAL_ERROR "doorstep-gas ${ARGN}: standard error does not match ${regex}:\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(hello ${EXAMPLES}/hello.89z ${EXAMPLES}/hello.nfo)

# The source on standard output, or in a file with the linker script beside.
expect(0 "^$" --doorstep ${DOORSTEP} --no-check ${hello})
if(NOT out MATCHES "\n_main:\n\tmovem\\.l\t%d3/%a2,-\\(%a7\\)\t+\\| \\$0040: 48E7 1020\n")
  message(FATAL_ERROR "no source of hello on standard output:\n${out}")
endif()
expect(0 "^$" --doorstep ${DOORSTEP} -o ${WORK}/hello.s --linker-script ${WORK}/doorstep.ld
       --no-check ${hello})
file(READ ${WORK}/doorstep.ld script)
if(NOT EXISTS ${WORK}/hello.s OR NOT script MATCHES "\\.text 0 : { \\*\\(\\.text\\) }")
  message(FATAL_ERROR "no source or linker script written")
endif()

# Errors of its own: status 1 and a message.
expect(1 "doorstep-gas: unrecognized arguments: --bogus" --bogus ${hello})
expect(1 "doorstep-gas: the following arguments are required" ${EXAMPLES}/hello.89z)
expect(1 "doorstep-gas: cannot write ${WORK}/none/x\\.s" --doorstep ${DOORSTEP}
       -o ${WORK}/none/x.s --no-check ${hello})
expect(1 "doorstep-gas: cannot run ${WORK}/missing" --doorstep ${WORK}/missing ${hello})

# doorstep failing: its messages passed through, its status kept.
expect(1 "Error on file openning\\." --doorstep ${DOORSTEP} ${WORK}/absent.89z
       ${EXAMPLES}/hello.nfo)
file(WRITE ${WORK}/fails "#!/bin/sh\necho 'doorstep: out of luck' >&2\nexit 3\n")
file(CHMOD ${WORK}/fails PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
expect(3 "^doorstep: out of luck\n$" --doorstep ${WORK}/fails ${hello})
