# Installation and the Debian package.
#
#   cmake --install build --prefix /usr/local
#   (cd build && cpack -G DEB)
#
# installs, under the prefix, in the layout of Debian's chess engines:
#   games/quintar, games/quintar-perft, games/quintar-bench
#   share/quintar/quintar.ini                the settings file with its defaults
#   share/man/man6/quintar.6.gz, quintar-perft.6.gz, quintar-bench.6.gz
#   share/doc/quintar/copyright, changelog.gz
#   share/games/plugins/xboard/quintar.eng   xboard's engine-list entry
#
# Manual pages and the changelog are compressed with gzip -9n, which leaves
# out the name and the time stamp, so the files repeat byte for byte.
#
# The engine reads quintar.ini from its working directory, so the engine-list
# entry starts it in share/quintar: xboard reads the entry's command line
# "cd DIR;COMMAND" (no blank after the semicolon, or the blank becomes part
# of the command) as COMMAND -fd DIR when it adds the engine to its list. The
# entry holds the prefix the files are installed under, which is known only
# when installing (cmake --install may be given another prefix than the one
# configured), so it is written then.

include(GNUInstallDirs)

set(QUINTAR_GAMES_DIR games)
install(TARGETS quintar quintar-perft quintar-bench RUNTIME DESTINATION ${QUINTAR_GAMES_DIR})
# A stripped install (cmake --install --strip, and the package) also drops
# the compiler's .comment section, as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program quintar quintar-perft quintar-bench)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUINTAR_GAMES_DIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../quintar.ini
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quintar)

find_program(QUINTAR_GZIP gzip REQUIRED)
set(QUINTAR_MAN_PAGES quintar quintar-perft quintar-bench)
set(QUINTAR_COMPRESSED "")
foreach(source IN LISTS QUINTAR_MAN_PAGES ITEMS changelog)
  if(source STREQUAL "changelog")
    set(plain ${CMAKE_BINARY_DIR}/dist/changelog)
  else()
    set(plain ${CMAKE_BINARY_DIR}/dist/${source}.6)
  endif()
  get_filename_component(name ${plain} NAME)
  add_custom_command(OUTPUT ${plain}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/${name} ${plain}
                     COMMAND ${QUINTAR_GZIP} -9nf ${plain}
                     DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${name} VERBATIM)
  list(APPEND QUINTAR_COMPRESSED ${plain}.gz)
endforeach()
add_custom_target(quintar_compressed_docs ALL DEPENDS ${QUINTAR_COMPRESSED})
foreach(page IN LISTS QUINTAR_MAN_PAGES)
  install(FILES ${CMAKE_BINARY_DIR}/dist/${page}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quintar)

set(QUINTAR_ENG_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/quintar.eng)
set(QUINTAR_ENG_FILE ${CMAKE_BINARY_DIR}/dist/quintar.eng)
install(CODE "
  set(QUINTAR_BIN_DIR \"\${CMAKE_INSTALL_PREFIX}/${QUINTAR_GAMES_DIR}\")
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

# The changelog's latest entry names the same version.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog QUINTAR_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT QUINTAR_CHANGELOG_TOP MATCHES "^quintar \\(${QUINTAR_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "dist/changelog begins with '${QUINTAR_CHANGELOG_TOP}', "
                      "not with version ${QUINTAR_PACKAGE_VERSION} of engine/startup.h")
endif()

set(QUINTAR_MAINTAINER "T. Kestrel <t.kestrel@example.org>"
    CACHE STRING "The Maintainer field of the Debian package: name <address>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quintar)
set(CPACK_PACKAGE_VERSION ${QUINTAR_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "T. Kestrel")
set(CPACK_PACKAGE_CONTACT "${QUINTAR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUINTAR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "xboard compatible chess engine")
set(CPACK_PACKAGE_DESCRIPTION
    "Quintar is a program that plays chess. It has no board of its own: it
uses the xboard/WinBoard chess-engine protocol to play in xboard or another
interface that speaks it, and the package adds it to the engine list of
xboard's Load New 1st Engine dialog.

It searches with iterative-deepening alpha-beta, a quiescence search of
captures and a transposition table, and knows material and piece placement
only, so its play is tactical rather than positional. It plays at any time
control, shows its thinking and analyses positions. It never resigns or
offers draws unless its settings file, quintar.ini, turns them on; the same
file sets how much of its clock it uses. quintar-perft and quintar-bench
count move trees and measure its speed.")
set(CPACK_STRIP_FILES ON)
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
