#!/usr/bin/env bash
# Draws a table study (the CSV of quintar-bench --tt-study --csv FILE, or of
# --merge ... --csv FILE) as two PNGs:
#   OUT.png        each scheme's geometric mean over the positions of its
#                  nodes relative to the best scheme on the position, with
#                  the 95 % bootstrap interval, against the table size;
#   OUT-table.png  the table's hit rate (hits per slot read) and its
#                  collisions per store, from the totals over the positions.
# Every scheme is drawn: the points of the ten schemes sit side by side at
# each size, so lines that coincide (New and Old with two levels store
# alike) stay visible, and the axes leave room around the best value.
# Needs gnuplot (Debian package gnuplot-nox, or gnuplot).
#
#   tools/plot-tt-study.sh STUDY.csv [OUT]    (OUT defaults to STUDY without .csv)
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 STUDY.csv [OUT]"
  exit 2
fi
csv=$1
out=${2:-${csv%.csv}}
out=${out%.png}
if ! command -v gnuplot >/dev/null; then
  echo "plot-tt-study: gnuplot is missing (Debian package gnuplot-nox); nothing drawn"
  exit 1
fi
if [ ! -r "$csv" ]; then
  echo "plot-tt-study: cannot read $csv"
  exit 2
fi
if ! grep -q '^geomean,' "$csv" || ! grep -q '^total,' "$csv"; then
  echo "plot-tt-study: $csv has no summary lines (a study still running or interrupted;"
  echo "  finish it with the same command, or build them with quintar-bench --tt-study"
  echo "  --merge FILE... --csv $csv); nothing drawn"
  exit 2
fi
if ! gnuplot -e "set terminal pngcairo" -e "exit" 2>/dev/null; then
  echo "plot-tt-study: this gnuplot has no pngcairo terminal (Debian package gnuplot-nox has it);"
  echo "  nothing drawn"
  exit 1
fi

quote() { printf "%s" "${1//\'/\'\'}"; }
gnuplot -e "csv='$(quote "$csv")'; out='$(quote "$out")'" - <<'EOF'
set datafile separator ','
set terminal pngcairo size 960,560 font ',10'
policies = 'New Old Deep Big1 BigAll'
colours = '#1f77b4 #ff7f0e #2ca02c #d62728 #9467bd'
# Scheme k (1..10): policy (k+1)/2, levels 2-k%2. One level: dashed line,
# open marker; two levels: solid line, filled marker.
policy(k) = word(policies, (k + 1) / 2)
levels(k) = 2 - k % 2
colour(k) = word(colours, (k + 1) / 2)
dash(k) = 3 - levels(k)
openPoints = '4 6 8 10 12'
filledPoints = '5 7 9 11 13'
marker(k) = levels(k) == 1 ? word(openPoints, (k + 1) / 2) + 0 : word(filledPoints, (k + 1) / 2) + 0
label(k) = sprintf('%s, %d level%s', policy(k), levels(k), levels(k) == 2 ? 's' : '')
# Each scheme a little to the side of the size it was measured at.
shift(k) = 2 ** ((k - 5.5) * 0.035)
mine(k, kind) = strcol(1) eq kind && strcol(2) eq policy(k) && column(3) == levels(k)

set output out . '.png'
set title "Replacement schemes: nodes relative to the best scheme on each position\n(geometric mean over the positions, with its 95% bootstrap interval)"
set logscale x 2
set format x '2^{%L}'
set xlabel 'table entries in use'
set ylabel 'nodes / fewest nodes of any scheme'
set grid
set key outside right top
set offsets graph 0.03, graph 0.03, graph 0.06, graph 0.04
plot for [k = 1:10] csv \
       using (mine(k, 'geomean') ? column(4) * shift(k) : 1/0):6:7:8 \
       with yerrorlines lc rgb colour(k) dt dash(k) \
       pt marker(k) ps 0.9 lw 1.3 title label(k)

set output out . '-table.png'
set multiplot layout 1,2 title 'The table under each scheme, totals over the positions'
unset title
unset key
set yrange [0:*]
set ylabel 'hits per slot read'
set title 'hit rate (a two-level probe reads up to two slots)'
plot for [k = 1:10] csv \
       using (mine(k, 'total') ? column(4) * shift(k) : 1/0):(column(8) / column(7)) \
       with linespoints lc rgb colour(k) dt dash(k) \
       pt marker(k) ps 0.8 lw 1.3 title label(k)
set ylabel 'collisions per store'
set title 'collisions (a store that meets another position in its first slot)'
set key inside bottom left font ',8'
plot for [k = 1:10] csv \
       using (mine(k, 'total') ? column(4) * shift(k) : 1/0):(column(10) / column(9)) \
       with linespoints lc rgb colour(k) dt dash(k) \
       pt marker(k) ps 0.8 lw 1.3 title label(k)
unset multiplot
EOF
echo "plot-tt-study: wrote $out.png and $out-table.png"
