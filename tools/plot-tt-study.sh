#!/usr/bin/env bash
# Draws the table study (quintar-bench --tt-study --csv FILE) as a PNG: the
# nodes of every scheme relative to the best one at each size, against the
# table size on a log axis, one line per policy and number of levels.
# Needs gnuplot (Debian package gnuplot-nox, or gnuplot).
#
#   tools/plot-tt-study.sh STUDY.csv [OUT.png]    (OUT defaults to STUDY.png)
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 STUDY.csv [OUT.png]"
  exit 2
fi
csv=$1
png=${2:-${csv%.csv}.png}
if ! command -v gnuplot >/dev/null; then
  echo "plot-tt-study: gnuplot is missing (Debian package gnuplot-nox); nothing drawn"
  exit 1
fi
if [ ! -r "$csv" ]; then
  echo "plot-tt-study: cannot read $csv"
  exit 2
fi

# Columns of the CSV: 1 policy, 2 levels, 3 entries, 11 relative nodes.
gnuplot -e "csv='${csv//\'/\'\'}'; png='${png//\'/\'\'}'" - <<'EOF'
set datafile separator ','
set terminal pngcairo size 800,480 font ',10'
set output png
set title 'Replacement schemes: nodes searched, relative to the best scheme at each size'
set logscale x 2
set format x '2^{%L}'
set xlabel 'table entries'
set ylabel 'nodes / fewest nodes at that size'
set grid
set key outside right top
# One colour per policy; two levels solid, one level dashed.
policies = 'New Old Deep Big1 BigAll'
colours = '#1f77b4 #ff7f0e #2ca02c #d62728 #9467bd'
dashes(levels) = 3 - levels
plot for [p = 1:5] for [levels = 1:2] csv skip 1 \
       using 3:((strcol(1) eq word(policies, p) && $2 == levels) ? $11 : 1/0) \
       with linespoints lc rgb word(colours, p) dt dashes(levels) \
       pt (2 * p + levels - 2) ps 0.8 lw 1.5 \
       title sprintf('%s, %d level%s', word(policies, p), levels, levels == 2 ? 's' : '')
EOF
echo "plot-tt-study: wrote $png"
