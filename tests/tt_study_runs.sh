#!/usr/bin/env bash
# The table study on a positions file, run in pieces:
#   positions  a file with a bad line is refused, naming the line and why
#   resume     a run interrupted with rows in its CSV, run again, ends with
#              the CSV of a run that was never interrupted
#   merge      the jobs of --list, run one after the other, and --merge of
#              their output give the CSV and summary of a single run; the
#              plots of it are drawn (when gnuplot is installed); the
#              deepest searches of --time-to-depth are the study's own
#   parallel   the same jobs through GNU parallel on this machine (skipped,
#              status 77, when parallel is not installed)
# Figures are compared without the seconds. The work directory is kept when
# a check fails (and with KEEP=1 in the environment).
#   tests/tt_study_runs.sh BENCH WAC.epd WORK MODE
set -euo pipefail
bench=$1 wac=$2 work=$3 mode=$4
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*"; echo "(files in $work)"; exit 1; }

# A small study: eight WAC positions, four schemes, two sizes, depth 4 (5
# where a run is interrupted, so that it is still running when it is).
head -8 "$wac" > "$work/small.epd"
depth=4
[ "$mode" = resume ] && depth=5
study=(--tt-study --positions "$work/small.epd" --depth $depth --schemes Old:1,Deep,Big1:2
  --sizes 8,12)
# A study file without the seconds (last field of a row, eleventh of a total).
figures() {
  sed -E -e '/^total,/ s/^(([^,]*,){10})[^,]*,/\1/' -e '/^(total|geomean|#)/! s/,[^,]*$//' "$1"
}
# Standard output without the times and the job count.
stable() { sed -E -e 's/ +[0-9]+\.[0-9]+$//' -e 's/ in [0-9.]+ s$//' -e 's/[0-9]+ job\(s\)//' "$1"; }

single() {
  "$bench" "${study[@]}" --jobs 2 --csv "$work/single.csv" > "$work/single.out" ||
    fail "the single run failed: $(cat "$work/single.out")"
}

case $mode in
positions)
  # Each case: a line that cannot be used, put after two good ones.
  cases=(
    "8/8/8/8/8/8/8/8 w - - id \"empty\";|kings"
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq|fewer than four FEN fields"
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -|side to move"
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra|more than the six fields"
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0|five fields"
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id \"open;|unclosed string"
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id;|id needs one name"
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQkq - 0 1|"
  )
  for entry in "${cases[@]}"; do
    line=${entry%|*} why=${entry##*|}
    { head -2 "$wac"; echo "# a comment"; echo; echo "$line"; } > "$work/bad.epd"
    status=0
    out=$("$bench" --tt-study --positions "$work/bad.epd" --depth 2 --jobs 1 2>&1) || status=$?
    if [ -z "$why" ]; then
      # A legal position with fewer pieces is fine, and the FEN's counters with it.
      [ $status -eq 0 ] || fail "a usable line was refused: $line"$'\n'"$out"
      grep -q '^tt-study: 10 schemes x 7 sizes, 3 positions' <<<"$out" || fail "$out"
      continue
    fi
    [ $status -eq 2 ] || fail "status $status for: $line"$'\n'"$out"
    grep -q "^tt-study: $work/bad.epd line 5: .*$why" <<<"$out" ||
      fail "the refusal does not name line 5 and '$why':"$'\n'"$out"
    grep -q 'policy  *levels' <<<"$out" && fail "a search began: $out"
  done
  # Names come from the id; a file without depth is refused.
  "$bench" "${study[@]}" --schemes Big1:2 --sizes 8 --rows --jobs 1 > "$work/rows.csv"
  [ "$(cut -d, -f6,7 "$work/rows.csv" | sed -n 2p)" = "1,WAC.001" ] || fail "$(head -3 "$work/rows.csv")"
  out=$("$bench" --tt-study --positions "$work/small.epd" 2>&1) && fail "no depth was accepted"
  grep -q 'need --depth' <<<"$out" || fail "$out"
  echo "bad position lines are refused with their line numbers"
  ;;
resume)
  single
  # Interrupted for real: the whole process group is killed, as a batch
  # system or a terminal stops a run, once some rows are in its CSV (a
  # background job of a script ignores SIGINT, so SIGTERM).
  setsid "$bench" "${study[@]}" --jobs 1 --csv "$work/resumed.csv" > "$work/first.out" &
  pid=$!
  for _ in $(seq 1 1200); do
    rows=$(cat "$work/resumed.csv" 2>/dev/null | grep -c ',WAC\.' || true)
    [ "${rows:-0}" -ge 10 ] && break
    sleep 0.05
  done
  kill -TERM -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rows=$(grep -c ',WAC\.' "$work/resumed.csv" || true)
  [ "$rows" -ge 10 ] || fail "the interrupted run left $rows rows"
  [ "$rows" -lt 64 ] || echo "note: the run ended before it was interrupted"
  # And cut off in the middle of a row, as a crash while writing leaves it.
  head -c -7 "$work/resumed.csv" > "$work/cut.csv"
  "$bench" "${study[@]}" --jobs 2 --csv "$work/resumed.csv" > "$work/resumed.out" ||
    fail "the resumed run failed: $(cat "$work/resumed.out")"
  grep -q "^tt-study: resuming .*: $rows of 64 searches done" "$work/resumed.out" ||
    fail "no resumption reported: $(head -3 "$work/resumed.out")"
  "$bench" "${study[@]}" --jobs 1 --csv "$work/cut.csv" > "$work/cut.out" ||
    fail "the run after a cut-off row failed: $(cat "$work/cut.out")"
  for f in resumed cut; do
    diff <(figures "$work/single.csv") <(figures "$work/$f.csv") > "$work/$f.diff" ||
      fail "the $f CSV differs from the single run's (see $f.diff)"
  done
  # A file of another study is not overwritten.
  cp "$work/single.csv" "$work/other.csv"
  out=$("$bench" "${study[@]}" --seed 7 --csv "$work/other.csv" 2>&1) && fail "another study's file was taken"
  grep -q 'holds rows of another study' <<<"$out" || fail "$out"
  cmp -s "$work/single.csv" "$work/other.csv" || fail "another study's file was changed"
  echo "the resumed runs end with the single run's CSV"
  ;;
merge | parallel)
  if [ "$mode" = parallel ] && ! command -v parallel >/dev/null; then
    echo "GNU parallel is missing (Debian package parallel): skipped"
    exit 77
  fi
  single
  "$bench" "${study[@]}" --list --chunk 3 > "$work/jobs.txt"
  # Four schemes x two sizes x three chunks of the eight positions.
  [ "$(wc -l < "$work/jobs.txt")" -eq 24 ] || fail "$(cat "$work/jobs.txt")"
  grep -q -- '--range 7-8$' "$work/jobs.txt" || fail "$(cat "$work/jobs.txt")"
  if [ "$mode" = parallel ]; then
    parallel --will-cite --jobs 3 --results "$work/out" < "$work/jobs.txt" > /dev/null ||
      fail "a job failed under parallel"
    mapfile -t parts < <(find "$work/out" -name stdout | sort)
  else
    mkdir -p "$work/out"
    n=0
    while read -r job; do
      n=$((n + 1))
      bash -c "$job" > "$work/out/$n.csv" || fail "job $n failed: $job"
    done < "$work/jobs.txt"
    parts=("$work"/out/*.csv)
  fi
  [ "${#parts[@]}" -eq 24 ] || fail "${#parts[@]} job outputs, not 24"
  # The parts in any order, one of them twice: a repeated row counts once.
  "$bench" --tt-study --merge "${parts[@]}" "${parts[0]}" --csv "$work/merged.csv" \
    > "$work/merged.out" || fail "the merge failed: $(cat "$work/merged.out")"
  diff <(figures "$work/single.csv") <(figures "$work/merged.csv") > "$work/merge.diff" ||
    fail "the merged CSV differs from the single run's (see merge.diff)"
  diff <(stable "$work/single.out" | sed -n '/^nodes relative/,$p' | grep -v searches) \
       <(stable "$work/merged.out" | sed -n '/^nodes relative/,$p') > "$work/summary.diff" ||
    fail "the merged summary differs from the single run's (see summary.diff)"
  # --time-to-depth searches every depth up to the study's; its deepest
  # rows are the study's own searches, and its table has a line per depth.
  "$bench" "${study[@]}" --schemes Old:1,Big1:2 --sizes 8 --time-to-depth --rows --jobs 2 \
    > "$work/ttd.csv" || fail "the time-to-depth run failed: $(cat "$work/ttd.csv")"
  [ "$(grep -c ',WAC\.' "$work/ttd.csv")" -eq $((2 * 8 * depth)) ] || fail "$(cat "$work/ttd.csv")"
  diff <(grep -E '^(Old,1|Big1,2),256,' "$work/single.csv" | sed 's/,[^,]*$//') \
       <(grep -E "^[^,]*,[^,]*,[^,]*,[^,]*,$depth," "$work/ttd.csv" | sed 's/,[^,]*$//') \
       > "$work/ttd.diff" || fail "the deepest time-to-depth rows are not the study's (ttd.diff)"
  "$bench" --tt-study --merge "$work/ttd.csv" --time-to-depth > "$work/ttd.out" ||
    fail "$(cat "$work/ttd.out")"
  [ "$(grep -cE '^ +[1-9] +8 ' "$work/ttd.out")" -eq "$depth" ] || fail "$(cat "$work/ttd.out")"
  # With a part missing the summary leaves the incomplete positions out.
  "$bench" --tt-study --merge "${parts[@]:1}" > "$work/partial.out" || fail "$(cat "$work/partial.out")"
  grep -q 'lacks rows' "$work/partial.out" || fail "no position was said to be incomplete"
  # The plots of the merged study, and what the script says of a file
  # without a summary (gnuplot-nox; left out when gnuplot is missing).
  if [ "$mode" = merge ] && command -v gnuplot >/dev/null; then
    tools=$(dirname "$0")/../tools
    "$tools/plot-tt-study.sh" "$work/merged.csv" "$work/plot" > "$work/plot.out" ||
      fail "the plot failed: $(cat "$work/plot.out")"
    for png in plot.png plot-table.png; do
      [ "$(head -c 4 "$work/$png" | tail -c 3)" = PNG ] || fail "$png is not a PNG"
    done
    out=$("$tools/plot-tt-study.sh" "${parts[0]}" "$work/none" 2>&1) && fail "rows alone were drawn"
    grep -q 'has no summary lines' <<<"$out" || fail "$out"
  fi
  echo "list and merge ($mode) give the single run's figures"
  ;;
*)
  echo "unknown mode $mode"
  exit 2
  ;;
esac
[ -n "${KEEP:-}" ] || rm -rf "$work"
