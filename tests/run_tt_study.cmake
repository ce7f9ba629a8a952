# The quick table study is complete and repeats itself: every scheme, size
# and position has its row, and two runs (one process at a time, and three
# side by side) give the same figures, in the CSV and in the summary, all
# but the seconds. Arguments the study cannot use are refused before
# anything is searched, and --help names every option. What the figures are is the study's result, not
# checked here.
#   cmake -DBENCH=<quintar-bench> -DWORK=<scratch dir> [-DQUICK="--quick --depth 4"]
#         -P run_tt_study.cmake
cmake_policy(VERSION 3.20)
if(NOT QUICK)
  set(QUICK --quick)
endif()
separate_arguments(QUICK UNIX_COMMAND "${QUICK}")
set(policies New Old Deep Big1 BigAll)
set(entries 256 2048 16384)
set(positions 4)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Drops the time from a CSV line: the seconds are the last field of a row
# and the eleventh of a "total" line.
string(REPEAT "[^,]*," 9 nine_fields)
function(drop_seconds line out)
  if(line MATCHES "^total,")
    string(REGEX REPLACE "^([^,]*,${nine_fields})[^,]*," "\\1" line "${line}")
  else()
    string(REGEX REPLACE ",[^,]*$" "" line "${line}")
  endif()
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

foreach(jobs 1 3)
  set(csv "${WORK}/study-${jobs}.csv")
  execute_process(COMMAND "${BENCH}" --tt-study ${QUICK} --jobs ${jobs} --csv "${csv}"
                  OUTPUT_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the study with ${jobs} job(s) failed:\n${output}")
  endif()
  # The summary: four tables of ten rows, one per scheme, three sizes each.
  string(REPLACE "\n" ";" output_lines "${output}")
  set(cell " +([0-9]+\\.[0-9][0-9][0-9](-[0-9]+\\.[0-9][0-9][0-9])?|[0-9]+)")
  set(summary_rows "${output_lines}")
  list(FILTER summary_rows INCLUDE REGEX "^(New|Old|Deep|Big1|BigAll) +[12]${cell}${cell}${cell}$")
  list(LENGTH summary_rows summary_count)
  if(NOT summary_count EQUAL 40)
    message(FATAL_ERROR "the summary has ${summary_count} rows, not 40:\n${output}")
  endif()
  # Everything printed but the times and the number of jobs.
  set(stable_output "")
  foreach(line IN LISTS output_lines)
    if(line MATCHES "^(New|Old|Deep|Big1|BigAll) +[12] +2\\^")
      string(REGEX REPLACE " +[0-9]+\\.[0-9]+$" "" line "${line}")
    endif()
    string(REGEX REPLACE " in [0-9]+\\.[0-9]+ s$" "" line "${line}")
    string(REGEX REPLACE "[0-9]+ job\\(s\\)" "" line "${line}")
    list(APPEND stable_output "${line}")
  endforeach()

  file(STRINGS "${csv}" lines)
  list(POP_FRONT lines header)
  set(rows "${lines}")
  list(FILTER rows EXCLUDE REGEX "^(#|total,|geomean,)")
  list(LENGTH rows row_count)
  math(EXPR expected "10 * 3 * ${positions}")
  if(NOT row_count EQUAL expected)
    message(FATAL_ERROR "${csv} has ${row_count} rows, not ${expected}")
  endif()
  foreach(policy IN LISTS policies)
    foreach(levels 1 2)
      foreach(size IN LISTS entries)
        set(found "${rows}")
        list(FILTER found INCLUDE REGEX "^${policy},${levels},${size},")
        list(LENGTH found found_count)
        if(NOT found_count EQUAL positions)
          message(FATAL_ERROR "${csv}: ${found_count} rows for ${policy} ${levels}-level ${size}")
        endif()
        # Only BigAll credits table hits with their subtrees.
        set(credited "${found}")
        list(FILTER credited INCLUDE REGEX "^${nine_fields}[0-9]+,")
        list(LENGTH credited credited_count)
        if((policy STREQUAL "BigAll" AND NOT credited_count EQUAL positions) OR
           (NOT policy STREQUAL "BigAll" AND NOT credited_count EQUAL 0))
          message(FATAL_ERROR "${csv}: ${credited_count} rows of ${policy} with credited nodes")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(figures "")
  foreach(line IN LISTS lines)
    drop_seconds("${line}" line)
    list(APPEND figures "${line}")
  endforeach()
  set(figures_${jobs} "${figures}")
  set(output_${jobs} "${stable_output}")
endforeach()
if(NOT figures_1 STREQUAL figures_3)
  message(FATAL_ERROR "the CSV figures differ between one job and three")
endif()
if(NOT output_1 STREQUAL output_3)
  message(FATAL_ERROR "the printed figures differ between one job and three:\n"
                      "${output_1}\n----\n${output_3}")
endif()

# Arguments it cannot use are refused before anything is searched.
foreach(args "--tt-study;0" "--tt-study;--jobs;0" "--tt-study;--speed" "--tt-study;3;4"
             "--tt-study;--quick;--all-sizes" "--tt-study;--depth;31"
             "--tt-study;--schemes;Newest" "--tt-study;--schemes;Big1:3" "--tt-study;--schemes;"
             "--tt-study;--sizes;7" "--tt-study;--sizes;23" "--tt-study;--sizes;12-10"
             "--tt-study;--sizes;8,x" "--tt-study;--seed;-1" "--tt-study;--range;3-2"
             "--tt-study;--list;--merge;x.csv" "--tt-study;--merge"
             "--tt-study;--positions;${WORK}/missing.epd;--depth;3"
             "--tt-study;--quick;--csv;${WORK}/missing/study.csv")
  execute_process(COMMAND "${BENCH}" ${args} OUTPUT_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 2 OR output MATCHES "policy +levels")
    message(FATAL_ERROR "quintar-bench ${args} was not refused:\n${output}")
  endif()
endforeach()

# --help names every option, the bench's own and the study's.
execute_process(COMMAND "${BENCH}" --help OUTPUT_VARIABLE output RESULT_VARIABLE status)
foreach(option DEPTH --perft --positions --tt-study --quick "--positions FILE" "--depth N"
               "--schemes LIST" "--sizes LIST" --all-sizes "--seed N" "--jobs N" "--csv FILE"
               --time-to-depth --list "--chunk N" --rows "--range A-B" "--merge FILE..." --help)
  string(FIND "${output}" "  ${option} " found)
  if(NOT status EQUAL 0 OR found LESS 0)
    message(FATAL_ERROR "quintar-bench --help does not name ${option}:\n${output}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
message(STATUS "the quick study is complete and repeats with one job and three")
