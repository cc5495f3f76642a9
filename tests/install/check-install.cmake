# Installs the build tree into a fresh prefix and checks what lands there:
# every command in the prefix's BINDIR answers --version and --help with
# status 0 and some text on standard output, and has its manual page in
# MANDIR/man1; the installed doorstep lists the example exactly as the build
# tree's doorstep does; the companions' module stands in DATADIR/doorstep,
# and the installed doorstep-nfo, which imports it from there, proposes for
# the example exactly what the build tree's proposes.
#
#   cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=bin -DMANDIR=share/man
#         -DDATADIR=share -DDOORSTEP=<doorstep of the build tree>
#         -DEXAMPLES=<examples folder> [-DCONFIG=<configuration>]
#         -P check-install.cmake
#
# The commands are found in the prefix, not named here, so that every command
# the project installs is checked.
cmake_policy(VERSION 3.25)

foreach(var BUILD_DIR PREFIX BINDIR MANDIR DATADIR DOORSTEP EXAMPLES)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "check-install: ${var} is not given")
  endif()
endforeach()
if(NOT EXISTS "${DOORSTEP}")
  message(FATAL_ERROR "check-install: ${DOORSTEP} is not built; build the project before its tests")
endif()

file(REMOVE_RECURSE "${PREFIX}")
unset(ENV{DESTDIR}) # the files go to the prefix and nowhere else
set(config_option)
if(NOT "${CONFIG}" STREQUAL "")
  set(config_option --config "${CONFIG}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" ${config_option}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check-install: cmake --install failed (${status}):\n${out}")
endif()

set(bin "${PREFIX}/${BINDIR}")
set(man1 "${PREFIX}/${MANDIR}/man1")
# The commands run from the prefix, with its bin folder first on the PATH, so
# that one installed command finds another there rather than in the trees.
set(work "${PREFIX}/work")
file(MAKE_DIRECTORY "${work}")
set(ENV{PATH} "${bin}:$ENV{PATH}")

file(GLOB commands LIST_DIRECTORIES false "${bin}/*")
list(SORT commands)
# fail(MESSAGE...): reports one fault and goes on, so that a run shows them
# all; the script then ends with a failure.
set(faults 0)
macro(fail)
  message(SEND_ERROR "check-install: " ${ARGN})
  math(EXPR faults "${faults} + 1")
endmacro()

if(NOT "${bin}/doorstep" IN_LIST commands)
  fail("${bin}/doorstep is not installed")
endif()

foreach(command ${commands})
  get_filename_component(name "${command}" NAME)
  set(before ${faults})
  foreach(option --version --help)
    execute_process(COMMAND "${command}" ${option} WORKING_DIRECTORY "${work}" INPUT_FILE /dev/null
                    TIMEOUT 60 RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status STREQUAL "0")
      fail("${name} ${option} ended with ${status}\n${err}")
    elseif(out STREQUAL "")
      fail("${name} ${option} printed nothing on standard output")
    endif()
  endforeach()
  if(NOT EXISTS "${man1}/${name}.1")
    fail("${name} has no manual page ${man1}/${name}.1")
  else()
    file(SIZE "${man1}/${name}.1" size)
    if(size EQUAL 0)
      fail("the manual page ${man1}/${name}.1 is empty")
    endif()
  endif()
  if(faults EQUAL before)
    message(STATUS "${name}: --version, --help and ${name}.1")
  endif()
endforeach()

# same_run(NAME INSTALLED BUILT ARGS...): the installed command and the
# build tree's, on the same arguments: the same standard output, standard
# error and status, byte for byte, and some standard output.
function(same_run name installed built)
  set(before ${faults})
  foreach(side installed built)
    execute_process(COMMAND "${${side}}" ${ARGN} WORKING_DIRECTORY "${work}" INPUT_FILE /dev/null
                    TIMEOUT 60 RESULT_VARIABLE status_${side}
                    OUTPUT_FILE "${work}/${name}.${side}.stdout"
                    ERROR_FILE "${work}/${name}.${side}.stderr")
  endforeach()
  if(NOT status_installed STREQUAL status_built)
    fail("the installed ${name} ended with ${status_installed}, "
         "the built one with ${status_built}")
  endif()
  foreach(stream stdout stderr)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                            "${work}/${name}.installed.${stream}" "${work}/${name}.built.${stream}"
                    RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      fail("the installed ${name}'s ${stream} differs from the built one's (${work})")
    endif()
  endforeach()
  file(SIZE "${work}/${name}.built.stdout" size)
  if(size EQUAL 0)
    fail("${name} wrote nothing for ${ARGN}")
  endif()
  if(faults EQUAL before)
    message(STATUS "${name}: on the example as the build tree's")
  endif()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

set(args "${EXAMPLES}/hello.89z" "${EXAMPLES}/hello.nfo")
same_run(doorstep "${bin}/doorstep" "${DOORSTEP}" ${args})

# The module of the companions: in DATADIR/doorstep, and nowhere in BINDIR,
# so that the installed doorstep-nfo can only have found it there.
set(module "${PREFIX}/${DATADIR}/doorstep/doorsteplib.py")
if(NOT EXISTS "${module}")
  fail("the companions' module is not installed as ${module}")
endif()
if(EXISTS "${bin}/doorsteplib.py")
  fail("the companions' module is installed in ${bin}")
endif()
same_run(doorstep-nfo "${bin}/doorstep-nfo" "${BUILD_DIR}/doorstep-nfo" ${args})
