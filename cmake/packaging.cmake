# What the install puts where, and the Debian package made of it. Included
# by CMakeLists.txt once the programs and documents are targets.

install(TARGETS quorbit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/quorbit-help DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/QUORBIT.HYP DESTINATION ${CMAKE_INSTALL_DATADIR}/quorbit)

# The manual pages with the version filled in (build/man), compressed as
# Debian keeps them (-n: no name or time in the header, so the same page
# gives the same bytes).
find_program(GZIP gzip REQUIRED)
set(manual_pages)
foreach(page quorbit.1 quorbit-help.1)
  configure_file(${CMAKE_SOURCE_DIR}/data/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${page}.gz
    COMMAND ${GZIP} -9nc ${CMAKE_BINARY_DIR}/man/${page} > ${CMAKE_BINARY_DIR}/${page}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND manual_pages ${CMAKE_BINARY_DIR}/${page}.gz)
endforeach()
add_custom_target(quorbit_manual ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian's policy wants every package's copyright beside its documentation.
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Everything the install and the package take from the build folder, and no
# test: what scripts/run builds, so that the README's next steps work.
add_custom_target(quorbit_installed)
add_dependencies(quorbit_installed quorbit quorbit_help_document quorbit_help_viewer quorbit_manual)

# `cpack` in the build folder makes a Debian package of the installed tree,
# its dependencies found by dpkg-shlibdeps from the libraries the program
# links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorbit)
set(CPACK_PACKAGE_VENDOR "Quorbit developers")
set(CPACK_PACKAGE_CONTACT "Quorbit developers <quorbit@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programmer's tool box with a DOS-style text user interface")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A number-base calculator, the ASCII table, key scan codes, a byte coder,
a calendar, colour and mouse settings, a DOS command line and shell, and
hypertext help, behind a menu bar on an 80-column colour text screen of
25, 43 or 50 lines, driven by keyboard and mouse in a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
