# The installed layout: one program folder holding everything the program looks for beside itself
# (the language library, the report templates, the manuals), a command in bin, the desktop entry,
# the file types and the icon.
include(GNUInstallDirs)
set(TARVOS_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/tarvos)

install(TARGETS Tarvos RUNTIME DESTINATION ${TARVOS_PROGRAM_DIR})
install(FILES ${CMAKE_BINARY_DIR}/Tarvos.ENU ${CMAKE_BINARY_DIR}/Ostra.pdf ${CMAKE_BINARY_DIR}/TEL-57.pdf
        DESTINATION ${TARVOS_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/template DESTINATION ${TARVOS_PROGRAM_DIR})

# bin/tarvos: a relative link to the program, which finds its folder through its own path.
file(RELATIVE_PATH program_from_bin /${CMAKE_INSTALL_BINDIR} /${TARVOS_PROGRAM_DIR}/Tarvos)
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK \"${program_from_bin}\" \"\${bin}/tarvos\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/tarvos\")")

install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/tarvos.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/tarvos-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tarvos.xml)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icon/tarvos.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
