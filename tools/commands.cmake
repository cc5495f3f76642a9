# The companion commands, installed beside doorstep with their manual pages:
# doorstep-gas writes a GNU as source of a program from doorstep's listing,
# doorstep-nfo proposes the info file a program needs. Both are Python 3
# scripts that run doorstep; they are written next to the doorstep binary of
# the build, where they look for it first.
#
# What they share, doorsteplib.py (the variable file, the DoorsOS layout, the
# info file and doorstep's records), is installed in DATADIR/doorstep and
# copied beside the scripts of the build tree; each script looks for it
# beside itself, then in that folder as seen from BINDIR.
include(GNUInstallDirs)

# The Python of the companions and of every test that runs Python: the first
# python3 on the PATH that has pyelftools (tools/doorspack reads ELF objects
# with it; Debian: python3-pyelftools, for /usr/bin/python3), so that a
# python3 of one's own earlier on the PATH without it does not break the
# compiled test programs. Python3_EXECUTABLE, given or found here, is what
# every find_package(Python3) of the project then takes.
function(doorstep_python_has_elftools result candidate)
  execute_process(COMMAND ${candidate} -c "import elftools" RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()
if(NOT DEFINED Python3_EXECUTABLE)
  find_program(DOORSTEP_PYTHON NAMES python3 VALIDATOR doorstep_python_has_elftools
               DOC "A Python 3 with pyelftools, for the companion commands and the tests")
  if(DOORSTEP_PYTHON)
    set(Python3_EXECUTABLE ${DOORSTEP_PYTHON})
  endif()
endif()
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  set(elftools TRUE)
  doorstep_python_has_elftools(elftools ${Python3_EXECUTABLE})
  if(NOT elftools)
    message(WARNING "${Python3_EXECUTABLE} has no pyelftools (Debian: python3-pyelftools): "
                    "tools/doorspack cannot pack the compiled test programs")
  endif()
endif()

set(DOORSTEP_MODULE doorsteplib.py)
set(DOORSTEP_MODULE_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/doorstep)
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${DOORSTEP_MODULE_INSTALL_DIR}")
  # An absolute folder stays where it is whatever the prefix.
  set(DOORSTEP_MODULE_DIR ${CMAKE_INSTALL_FULL_DATADIR}/doorstep)
else()
  file(RELATIVE_PATH DOORSTEP_MODULE_DIR /prefix/${CMAKE_INSTALL_BINDIR}
       /prefix/${DOORSTEP_MODULE_INSTALL_DIR})
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/${DOORSTEP_MODULE} ${CMAKE_BINARY_DIR}/${DOORSTEP_MODULE}
               COPYONLY)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${DOORSTEP_MODULE} DESTINATION ${DOORSTEP_MODULE_INSTALL_DIR})

foreach(command doorstep-gas doorstep-nfo)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${command}.in ${CMAKE_BINARY_DIR}/${command} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/${command} DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/man/${command}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
