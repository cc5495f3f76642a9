# The companion commands, installed beside doorstep with their manual pages:
# doorstep-gas writes a GNU as source of a program from doorstep's listing,
# doorstep-nfo proposes the info file a program needs. Both are Python 3
# scripts that run doorstep; they are written next to the doorstep binary of
# the build, where they look for it first.
include(GNUInstallDirs)
foreach(command doorstep-gas doorstep-nfo)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${command}.in ${CMAKE_BINARY_DIR}/${command} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/${command} DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/man/${command}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
