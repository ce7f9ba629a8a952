# The quick table study is complete and repeats itself: every scheme and size
# appears once, two runs (one process at a time, and three side by side)
# give the same figures, and the bench's own scheme and size reproduce the
# bench's node total. What the figures are is the study's result, not
# checked here.
#   cmake -DBENCH=<quintar-bench> -DWORK=<scratch dir> -P run_tt_study.cmake
cmake_policy(VERSION 3.20)
set(depth 3)
set(policies New Old Deep Big1 BigAll)
set(entries 256 8192 262144)
set(bench_entries 262144)
set(bench_policy Big1)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

execute_process(COMMAND "${BENCH}" ${depth} OUTPUT_VARIABLE output RESULT_VARIABLE status)
string(REGEX MATCH "bench: ([0-9]+) nodes" matched "${output}")
if(NOT status EQUAL 0 OR NOT matched)
  message(FATAL_ERROR "quintar-bench ${depth} failed:\n${output}")
endif()
set(bench_nodes "${CMAKE_MATCH_1}")

foreach(jobs 1 3)
  set(csv "${WORK}/study-${jobs}.csv")
  execute_process(COMMAND "${BENCH}" --tt-study ${depth} --quick --jobs ${jobs} --csv "${csv}"
                  OUTPUT_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the study with ${jobs} job(s) failed:\n${output}")
  endif()
  # The summary: one row of three relative figures per scheme.
  string(REPLACE "\n" ";" output_lines "${output}")
  set(figure " +[0-9]+\\.[0-9][0-9][0-9]")
  set(summary_rows "${output_lines}")
  list(FILTER summary_rows INCLUDE REGEX
       "^(New|Old|Deep|Big1|BigAll) +[12]${figure}${figure}${figure}$")
  list(LENGTH summary_rows summary_count)
  if(NOT summary_count EQUAL 10)
    message(FATAL_ERROR "the summary has ${summary_count} rows, not 10:\n${output}")
  endif()

  file(STRINGS "${csv}" lines)
  list(POP_FRONT lines header)
  list(LENGTH lines row_count)
  if(NOT row_count EQUAL 30)
    message(FATAL_ERROR "${csv} has ${row_count} rows, not 30")
  endif()
  # Every figure but the time (the tenth column) must repeat.
  set(figures "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^([^,]*,[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,)[^,]*,"
           "\\1" line "${line}")
    list(APPEND figures "${line}")
  endforeach()
  foreach(policy IN LISTS policies)
    foreach(levels 1 2)
      foreach(size IN LISTS entries)
        set(found "${lines}")
        list(FILTER found INCLUDE REGEX "^${policy},${levels},${size},")
        list(LENGTH found found_count)
        if(NOT found_count EQUAL 1)
          message(FATAL_ERROR "${csv}: ${found_count} rows for ${policy} ${levels}-level ${size}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(found "${lines}")
  list(FILTER found INCLUDE REGEX "^${bench_policy},2,${bench_entries},${bench_nodes},")
  if(NOT found)
    message(FATAL_ERROR "${csv}: ${bench_policy} two-level at ${bench_entries} entries does not "
                        "search the bench's ${bench_nodes} nodes")
  endif()
  set(figures_${jobs} "${figures}")
endforeach()
if(NOT figures_1 STREQUAL figures_3)
  message(FATAL_ERROR "the figures differ between the two runs")
endif()

# Arguments it cannot use are refused before anything is searched.
foreach(args "--tt-study;0" "--tt-study;--jobs;0" "--tt-study;--speed" "--tt-study;3;4"
             "--tt-study;--quick;--all-sizes"
             "--tt-study;--quick;--csv;${WORK}/missing/study.csv")
  execute_process(COMMAND "${BENCH}" ${args} OUTPUT_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 2 OR output MATCHES "policy +levels")
    message(FATAL_ERROR "quintar-bench ${args} was not refused:\n${output}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
message(STATUS "the quick study is complete and repeats (bench total ${bench_nodes})")
