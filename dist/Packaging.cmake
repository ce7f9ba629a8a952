# Installation and the Debian package.
#
#   cmake --install build --prefix /usr/local
#   (cd build && cpack -G DEB)
#
# installs, under the prefix:
#   bin/quintar, bin/quintar-perft, bin/quintar-bench
#   share/quintar/quintar.ini                the settings file with its defaults
#   share/man/man6/quintar.6                 the manual page
#   share/games/plugins/xboard/quintar.eng   xboard's engine-list entry
#
# The engine reads quintar.ini from its working directory, so the engine-list
# entry starts it in share/quintar: xboard reads the entry's command line
# "cd DIR;COMMAND" (no blank after the semicolon, or the blank becomes part
# of the command) as COMMAND -fd DIR when it adds the engine to its list. The entry holds the prefix the files are
# installed under, which is known only when installing (cmake --install may
# be given another prefix than the one configured), so it is written then.

include(GNUInstallDirs)

install(TARGETS quintar quintar-perft quintar-bench RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../quintar.ini
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quintar)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quintar.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(QUINTAR_ENG_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/quintar.eng)
set(QUINTAR_ENG_FILE ${CMAKE_BINARY_DIR}/dist/quintar.eng)
install(CODE "
  set(QUINTAR_BIN_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(QUINTAR_DATA_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/quintar\")
  configure_file(\"${QUINTAR_ENG_TEMPLATE}\" \"${QUINTAR_ENG_FILE}\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/games/plugins/xboard\"
       TYPE FILE FILES \"${QUINTAR_ENG_FILE}\")
")

# The package version is the numeric start of the engine's version string
# ("1.30wb TK" gives 1.30), so the two cannot drift apart.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../engine/startup.h QUINTAR_VERSION_LINE
     REGEX "kVersionString = ")
string(REGEX MATCH "\"([0-9.]+)" QUINTAR_VERSION_MATCH "${QUINTAR_VERSION_LINE}")
set(QUINTAR_PACKAGE_VERSION "${CMAKE_MATCH_1}")
if(NOT QUINTAR_PACKAGE_VERSION)
  message(FATAL_ERROR "No version number found in engine/startup.h")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quintar)
set(CPACK_PACKAGE_VERSION ${QUINTAR_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "T. Kestrel")
set(CPACK_PACKAGE_CONTACT "T. Kestrel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for xboard/WinBoard-compatible interfaces")
set(CPACK_PACKAGE_DESCRIPTION
    "Quintar is a chess engine without a board of its own: a chess GUI such as
xboard starts it and talks to it in the xboard/WinBoard protocol. It searches
with iterative-deepening alpha-beta, a quiescence search and a transposition
table. The package adds it to xboard's Load Engine list and installs its
settings file, quintar.ini, in /usr/share/quintar.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard | pychess")
find_program(QUINTAR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUINTAR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()
include(CPack)
