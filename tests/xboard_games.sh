#!/usr/bin/env bash
# Real games in xboard, headless: two against Fairy-Max from the start
# position, two against Phalanx (its instant book replies), two against
# Fairy-Max from a loaded position with Black to move (in the first the
# opponent moves first), at 40 moves in 10 seconds, three games at a time.
# Fails on any abnormal ending that tools/match finds other than the
# opponent's own forfeit: a forfeit of the engine (invalid move, false
# claim, time), an engine process that ended before xboard's "quit" or with
# a non-zero status, a line with "llegal" or starting with "Error (" in its
# output.
#
#   xboard_games.sh ENGINE              the games above
#   xboard_games.sh ENGINE expect-forfeit
#                                       one game against Fairy-Max that must
#                                       end in a forfeit of ENGINE
#
# Skipped (exit status 77) when xboard, xvfb-run, xauth, fairymax or phalanx
# is missing.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
engine="$1"
mode="${2:-games}"
PATH="$PATH:/usr/games"

missing=()
for tool in xboard xvfb-run xauth fairymax phalanx; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: xboard game test needs ${missing[*]} (apt-get install xboard xvfb xauth fairymax phalanx)"
  exit 77
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/quintar-xboard-XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The engine's folder: the repository's quintar.ini, nothing else.
mkdir -p "$work/engine"
cp "$repo/quintar.ini" "$work/engine/"

match() {
  local name="$1"
  shift
  timeout 280 "$repo/tools/match" -Q -e "$engine" -d "$work/engine" -o "$work/$name" "$@" \
    >"$work/$name.txt" 2>&1
}

if [ "$mode" = "expect-forfeit" ]; then
  match forfeit fairymax 1 40/0:10
  status=$?
  cat "$work/forfeit.txt"
  if [ "$status" -eq 1 ] && grep -q 'ABNORMAL: .*[Ff]orfeit' "$work/forfeit.txt"; then
    echo "the forfeit was caught"
    exit 0
  fi
  echo "FAILED: the forfeit of the fake engine was not caught (status $status)"
  exit 1
fi

match fairymax fairymax 2 40/0:10 &
one=$!
match phalanx phalanx 2 40/0:10 &
two=$!
match positions -p "$here/data/xboard/black-to-move.fen" fairymax 2 40/0:10 &
three=$!
failed=0
for job in "fairymax:$one" "phalanx:$two" "positions:$three"; do
  name="${job%%:*}"
  wait "${job#*:}"
  status=$?
  echo "== $name"
  cat "$work/$name.txt"
  [ "$status" -eq 0 ] || failed=1
done
exit "$failed"
