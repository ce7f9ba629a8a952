# Installs the build into a scratch prefix and checks that every file is in
# place (the programs in games/, as Debian's chess engines have them), that
# xboard's engine-list entry names the installed binary and the
# folder of the installed quintar.ini, and that the installed engine runs
# there and reads that file.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch prefix> -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

foreach(path games/quintar games/quintar-perft games/quintar-bench share/quintar/quintar.ini
             share/man/man6/quintar.6.gz share/man/man6/quintar-perft.6.gz
             share/man/man6/quintar-bench.6.gz share/doc/quintar/copyright
             share/doc/quintar/changelog.gz share/games/plugins/xboard/quintar.eng)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(SEND_ERROR "not installed: ${path}")
  endif()
endforeach()

file(READ "${PREFIX}/share/games/plugins/xboard/quintar.eng" eng)
# The first line is xboard's fixed header of the format, as the template has it.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../dist/quintar.eng" header LIMIT_COUNT 1)
set(expected "${header}\ncd ${PREFIX}/share/quintar;${PREFIX}/games/quintar\nchess\n")
if(NOT eng STREQUAL expected)
  message(SEND_ERROR "quintar.eng is\n${eng}\nexpected\n${expected}")
endif()

execute_process(COMMAND "${PREFIX}/games/quintar" --version OUTPUT_VARIABLE version)
if(NOT version MATCHES "^Quintar chess engine v")
  message(SEND_ERROR "installed quintar --version: ${version}")
endif()
execute_process(COMMAND "${PREFIX}/games/quintar" --help OUTPUT_VARIABLE help)
if(NOT help MATCHES "installed copy, with every key and its default: ${PREFIX}/share/quintar/quintar.ini")
  message(SEND_ERROR "installed quintar --help does not name the installed quintar.ini:\n${help}")
endif()

# A short game start in the folder the engine-list entry starts it in.
file(WRITE "${PREFIX}/session.txt" "xboard\nprotover 2\nnew\nsd 2\ngo\n")
execute_process(COMMAND "${PREFIX}/games/quintar" INPUT_FILE "${PREFIX}/session.txt"
                WORKING_DIRECTORY "${PREFIX}/share/quintar" OUTPUT_VARIABLE session)
if(NOT session MATCHES "quintar.ini found" OR NOT session MATCHES "\nmove [a-h][1-8][a-h][1-8]")
  message(SEND_ERROR "installed engine session:\n${session}")
endif()
