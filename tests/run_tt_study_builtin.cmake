# The study of the nine bench positions prints the figures it printed before
# it kept per-position rows: the totals of every scheme and size and their
# relative nodes, compared line by line (the seconds left out) with the
# saved output in tests/data/tt-study. The bench's own scheme and size, Big1
# with two levels at 2^18 entries, also reproduces the bench's total.
#   cmake -DBENCH=<quintar-bench> -DEXPECTED=<file> -DARGS="--depth 3 --sizes 8,13,18"
#         [-DBENCH_DEPTH=3] [-DSCHEMES=<regex of the lines compared>] -P run_tt_study_builtin.cmake
cmake_policy(VERSION 3.20)
separate_arguments(ARGS UNIX_COMMAND "${ARGS}")
execute_process(COMMAND "${BENCH}" --tt-study ${ARGS} --jobs 2
                OUTPUT_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quintar-bench --tt-study ${ARGS} failed:\n${output}")
endif()
# The rows and the first relative table come before the per-position summary.
string(FIND "${output}" "\nper position:" cut)
string(SUBSTRING "${output}" 0 ${cut} output)
string(REPLACE "\n" ";" lines "${output}")
list(FILTER lines INCLUDE REGEX "^(New|Old|Deep|Big1|BigAll) ")
set(got "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " +" " " line "${line}")
  # A totals row ends with the seconds.
  if(line MATCHES "^[A-Za-z0-9]+ [12] 2\\^")
    string(REGEX REPLACE " [0-9.]+$" "" line "${line}")
  endif()
  list(APPEND got "${line}")
endforeach()

file(STRINGS "${EXPECTED}" expected REGEX "^[^#]")
if(SCHEMES)
  # Only the rows of the schemes and sizes that were run.
  list(FILTER expected INCLUDE REGEX "${SCHEMES}")
  list(FILTER got INCLUDE REGEX "${SCHEMES}")
endif()
list(LENGTH expected expected_count)
if(expected_count EQUAL 0 OR NOT got STREQUAL expected)
  string(REPLACE ";" "\n" got_text "${got}")
  string(REPLACE ";" "\n" expected_text "${expected}")
  message(FATAL_ERROR "the study's figures changed:\n${got_text}\n---- expected\n${expected_text}")
endif()

if(BENCH_DEPTH)
  execute_process(COMMAND "${BENCH}" ${BENCH_DEPTH} OUTPUT_VARIABLE bench RESULT_VARIABLE status)
  string(REGEX MATCH "bench: ([0-9]+) nodes" matched "${bench}")
  if(NOT status EQUAL 0 OR NOT matched)
    message(FATAL_ERROR "quintar-bench ${BENCH_DEPTH} failed:\n${bench}")
  endif()
  list(FILTER got INCLUDE REGEX "^Big1 2 2\\^18 ${CMAKE_MATCH_1} ")
  if(NOT got)
    message(FATAL_ERROR "Big1 two-level at 2^18 entries does not search the bench's "
                        "${CMAKE_MATCH_1} nodes")
  endif()
endif()
message(STATUS "${expected_count} lines of the study as before")
