#!/usr/bin/env bash
# Resident memory of one engine process that plays many games: for each
# table size, the peak resident set (GNU time's %M) after 1 game and after
# GAMES games, each game "new", a search to depth 6 and the opponent's
# answer, then "force". The table's own size is printed beside it, so the
# figures read as table plus the engine's fixed share, which must not grow
# with the number of games. A figure, not a test: nothing passes or fails.
#
#   tools/resident_memory.sh [ENGINE] [GAMES]
#
# ENGINE defaults to build/quintar next to tools/, GAMES to 20.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
engine="${1:-$root/build/quintar}"
games="${2:-20}"
[ -x /usr/bin/time ] || { echo "needs GNU time (/usr/bin/time; Debian package time)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

session() {
  printf 'xboard\nprotover 2\n'
  for ((i = 0; i < $1; i++)); do printf 'new\nsd 6\ngo\ne7e5\nforce\n'; done
  printf 'quit\n'
}

printf '%-10s %12s %14s %14s\n' option "table kB" "1 game kB" "$games games kB"
for size in 3 6 12 32 82 164; do
  row=()
  for count in 1 "$games"; do
    session "$count" > "$work/in"
    (cd "$work" && /usr/bin/time -f '%M' -o "$work/rss" "$engine" "-hash-$size" x < "$work/in" > "$work/out")
    row+=("$(cat "$work/rss")")
  done
  bytes=$(grep -m1 -o -- '--> [0-9]* bytes' "$work/out" | grep -o '[0-9]*')
  printf '%-10s %12d %14d %14d\n' "-hash-$size" $((bytes / 1024)) "${row[0]}" "${row[1]}"
done
