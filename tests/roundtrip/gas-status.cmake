# Exit statuses, messages and outputs of doorstep-gas:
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

# same(FILE FILE): the two files hold the same bytes.
function(same a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${a} differs from ${b}")
  endif()
endfunction()

set(hello ${EXAMPLES}/hello.89z ${EXAMPLES}/hello.nfo)
set(usage "^usage: doorstep-gas \\[options\\] VARFILE \\[INFOFILE\\] > prog\\.s\n")

# The source on standard output, or in a file with the linker script beside;
# --check builds it and finds the program again.
expect(0 "^$" --doorstep ${DOORSTEP} ${hello})
if(NOT out MATCHES "\n_main:\n\tmovem\\.l\t%d3/%a2,-\\(%a7\\)\t+\\| \\$0040\n")
  message(FATAL_ERROR "no source of hello on standard output:\n${out}")
endif()
set(source "${out}")
expect(0 "^$" --doorstep ${DOORSTEP} -o ${WORK}/hello.s --linker-script ${WORK}/doorstep.ld
       ${hello})
file(READ ${WORK}/doorstep.ld script)
file(READ ${WORK}/hello.s written)
if(NOT written STREQUAL source OR NOT script MATCHES "\\.text 0 : { \\*\\(\\.text\\) }")
  message(FATAL_ERROR "the source written to a file is not the one on standard output, or "
                      "there is no linker script")
endif()
expect(0 "^$" --doorstep ${DOORSTEP} --check -o ${WORK}/checked.s ${hello})
same(${WORK}/hello.s ${WORK}/checked.s)
# Without an info file, the same as with an empty one.
file(WRITE ${WORK}/empty.nfo "")
expect(0 "^$" --doorstep ${DOORSTEP} -o ${WORK}/bare.s ${EXAMPLES}/hello.89z)
expect(0 "^$" --doorstep ${DOORSTEP} -o ${WORK}/empty.s ${EXAMPLES}/hello.89z ${WORK}/empty.nfo)
same(${WORK}/bare.s ${WORK}/empty.s)

# --build: the file again, by default beside the source with the
# calculator's extension, with -o where it says, - standard output.
expect(0 "^$" --build ${WORK}/hello.s)
same(${WORK}/hello.89z ${EXAMPLES}/hello.89z)
expect(0 "^$" --build ${WORK}/hello.s -o ${WORK}/again.89z --keep ${WORK}/kept)
same(${WORK}/again.89z ${EXAMPLES}/hello.89z)
foreach(kept prog.o prog.elf doorstep.ld)
  if(NOT EXISTS ${WORK}/kept/${kept})
    message(FATAL_ERROR "--keep ${WORK}/kept keeps no ${kept}")
  endif()
endforeach()
# Errors of its own: status 1 and a message; bad usage: status 2.
expect(2 "${usage}(.*\n)*doorstep-gas: error: unrecognized arguments: --bogus" --bogus ${hello})
expect(2 "${usage}(.*\n)*doorstep-gas: error: give VARFILE \\[INFOFILE\\]")
expect(2 "doorstep-gas: error: give VARFILE \\[INFOFILE\\]" ${hello} ${WORK}/third)
expect(2 "doorstep-gas: error: --build takes one SOURCE" --build)
expect(2 "doorstep-gas: error: --build takes one SOURCE" --build ${WORK}/hello.s ${WORK}/again.s)
expect(2 "doorstep-gas: error: --build takes one SOURCE" --build --check ${WORK}/hello.s)
expect(1 "^doorstep-gas: cannot write ${WORK}/none/x\\.s" --doorstep ${DOORSTEP}
       -o ${WORK}/none/x.s ${hello})
expect(1 "^doorstep-gas: cannot run ${WORK}/missing" --doorstep ${WORK}/missing ${hello})
expect(1 "^doorstep-gas: cannot read ${WORK}/absent\\.s\n$" --build ${WORK}/absent.s)
expect(1 "^doorstep-gas: cannot write ${WORK}/none/x\\.89z" --build ${WORK}/hello.s
       -o ${WORK}/none/x.89z)
# Built data that do not end as a DoorsOS program does (the source records
# a name, as doorstep's sources do).
file(WRITE ${WORK}/untagged.s
     "\t.macro\tds_file key, text\n\t.pushsection .doorstep.file,\"\",@progbits\n"
     "\t.asciz\t\"\\key\"\n\t.byte\t9f-8f\n8:\t.ascii\t\"\\text\"\n9:\n"
     "\t.popsection\n\t.endm\n"
     "\tds_file\tname,\"untagged\"\n\t.text\n\t.byte\t0,0xF2\n")
expect(1 "^doorstep-gas: ${WORK}/untagged\\.s does not end with the tag byte 0xF3 of a DoorsOS \
program\n$" --build ${WORK}/untagged.s)

# doorstep failing: its messages passed through, its status kept.
expect(1 "Error on file openning\\." --doorstep ${DOORSTEP} ${WORK}/absent.89z
       ${EXAMPLES}/hello.nfo)
file(WRITE ${WORK}/fails "#!/bin/sh\necho 'doorstep: out of luck' >&2\nexit 3\n")
file(CHMOD ${WORK}/fails PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
expect(3 "^doorstep: out of luck\n$" --doorstep ${WORK}/fails ${hello})
