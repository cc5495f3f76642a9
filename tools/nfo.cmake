# doorstep-nfo: proposes an info file (EntryPoint and StopPoint records) from
# what a program says about itself; a Python script that runs doorstep.
configure_file(${CMAKE_CURRENT_LIST_DIR}/doorstep-nfo.in ${CMAKE_BINARY_DIR}/tools/doorstep-nfo
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(GNUInstallDirs)
install(PROGRAMS ${CMAKE_BINARY_DIR}/tools/doorstep-nfo DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/doorstep-nfo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
