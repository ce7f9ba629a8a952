#!/usr/bin/env bash
# Real games in xboard, headless, one match per call (CTest runs each as its
# own test, one at a time, under the resource lock "xboard"):
#
#   start       two games against Fairy-Max from the start position
#   phalanx     two games against Phalanx (its instant book replies)
#   loaded      four games against Fairy-Max from loaded positions with Black
#               to move (data/xboard/loaded.fen, each position with both
#               colours), one of them without a White pawn on a2; they reach
#               the engine as xboard sends them to it, with "setboard"
#   edit-mode   the same positions sent in edit mode, as xboard does for an
#               engine without setboard ("a2a3" before "edit" where a2 holds
#               a White pawn, "black" otherwise)
#   draw-offer  one game against a Fairy-Max that offers draws: xboard hands
#               each offer to the engine as "draw"; at least one must be
#               declined (the game goes on), and the game may end "Draw
#               agreed" only after the engine's own "offer draw"
#   uci         two games against Fairy-Max with the engine in UCI mode:
#               xboard runs it through PolyGlot ("polyglot -noini -ec
#               ENGINE"); besides the abnormal endings, a line the engine
#               wrote that is not UCI, or an "info string" saying it
#               refused or ignored a command, fails the match, and every
#               game must have reached the engine as "position startpos
#               moves ..." and "go wtime ... btime ..."
#   forfeit     the proof that the test catches a forfeit: a fake engine
#               that forfeits on its second move, and one that forfeits on
#               its first, whose game as White xboard leaves out of its PGN
#
# The games are played at 40 moves in 10 seconds. A match fails on any
# abnormal ending that tools/match finds other than the opponent's own
# forfeit: a forfeit of the engine (invalid move, false claim, time), an
# engine process that ended before xboard's "quit" or with a non-zero
# status, a line with "llegal" or starting with "Error (" in its output.
# Each match has its own time limit; on a failure or a timeout the match's
# folder is kept and its report, the end of xboard's debug log and the PGN
# are printed.
#
#   xboard_games.sh ENGINE MATCH [WORKDIR]
#
# WORKDIR (default: a new folder under TMPDIR) is emptied first and removed
# when the match passes. For "forfeit", ENGINE is the fake engine. Skipped
# (exit status 77) when xboard, xvfb-run, xauth, fairymax or phalanx is
# missing, and "uci" also when polyglot is.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
engine="$1"
mode="$2"
work="${3:-}"
PATH="$PATH:/usr/games"

# A bound on one match, below CTest's timeout so that the logs are printed.
limit=240

missing=()
tools=(xboard xvfb-run xauth fairymax phalanx)
[ "$mode" = uci ] && tools+=(polyglot)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: xboard game test needs ${missing[*]} (apt-get install xboard xvfb xauth fairymax phalanx polyglot)"
  exit 77
fi

if [ -n "$work" ]; then
  rm -rf "$work"
  mkdir -p "$work"
  work="$(cd "$work" && pwd)"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/quintar-xboard-XXXXXX")"
fi
# The engine's folder: the repository's quintar.ini, nothing else.
mkdir -p "$work/engine"
cp "$repo/quintar.ini" "$work/engine/"

# match NAME [tools/match arguments]: one match, its report in NAME.txt, its
# games and logs in NAME/. The status is tools/match's (124: timed out).
match() {
  local name="$1"
  shift
  timeout -k 10 "$limit" "$repo/tools/match" -Q -d "$work/engine" -o "$work/$name" "$@" \
    >"$work/$name.txt" 2>&1
  local status=$?
  [ "$status" -eq 124 ] && echo "TIMEOUT: the match did not end within $limit s" >>"$work/$name.txt"
  return "$status"
}

# What a failed match leaves to look at.
show() {
  local name="$1"
  echo "== $name: report"
  cat "$work/$name.txt"
  for log in "$work/$name"/run*/debug.log "$work/$name"/run*/polyglot.log; do
    [ -f "$log" ] || continue
    echo "== $name: end of $log"
    tail -n 80 "$log"
  done
  echo "== $name: PGN"
  cat "$work/$name"/run*/games.pgn 2>/dev/null
  echo "== the match's files are kept in $work/$name"
}

failed=0
case "$mode" in
  start) match start -e "$engine" fairymax 2 40/0:10 || failed=1 ;;
  phalanx) match phalanx -e "$engine" phalanx 2 40/0:10 || failed=1 ;;
  loaded) match loaded -e "$engine" -p "$here/data/xboard/loaded.fen" fairymax 4 40/0:10 || failed=1 ;;
  edit-mode)
    match edit-mode -e "$engine" -p "$here/data/xboard/loaded.fen" -x "-firstFeatures setboard=0" \
      fairymax 4 40/0:10 || failed=1
    # The positions reached the engine through edit mode, both ways.
    for sent in '>first : edit' '>first : black' '>first : a2a3'; do
      grep -q -F "$sent" "$work/edit-mode"/run*/debug.log ||
        { echo "FAILED: xboard never sent '${sent#>first : }' to the engine" >>"$work/edit-mode.txt"; failed=1; }
    done ;;
  draw-offer)
    match draw-offer -e "$engine" "$here/draw_offering_fairymax.sh" 1 40/0:10 || failed=1
    log="$(ls "$work/draw-offer"/run*/debug.log | head -n 1)"
    offers="$(grep -c -F '>first : draw' "$log")"
    # An offer the engine accepts is its "offer draw" answer; every other
    # one must leave the game going.
    declined="$offers"
    agreed="$(grep -n 'GameEnds([0-9]*, Draw agreed' "$log" | head -n 1 | cut -d: -f1)"
    if [ -n "$agreed" ]; then
      declined=$((offers - 1))
      if ! sed -n "$((agreed > 5 ? agreed - 5 : 1)),${agreed}p" "$log" | grep -q '<first : offer draw'; then
        echo "FAILED: the game ended 'Draw agreed' without the engine's 'offer draw'" >>"$work/draw-offer.txt"
        failed=1
      fi
    fi
    if [ "$declined" -lt 1 ]; then
      echo "FAILED: no draw offer was declined ($offers offers reached the engine)" >>"$work/draw-offer.txt"
      failed=1
    else
      echo "the engine declined $declined of $offers draw offers" >>"$work/draw-offer.txt"
    fi ;;
  uci)
    match uci -u -e "$engine" fairymax 2 40/0:10 || failed=1
    # PolyGlot passed both games on as UCI commands.
    for sent in '^uci$' '^ucinewgame$' '^position startpos moves [a-h][1-8][a-h][1-8]' \
      '^go wtime [0-9]+ btime [0-9]+'; do
      grep -q -E "$sent" "$work/uci"/engine-*.in ||
        { echo "FAILED: the engine never read a line matching '$sent'" >>"$work/uci.txt"; failed=1; }
    done
    bestmoves="$(cat "$work/uci"/engine-*.out | grep -c '^bestmove [a-h][1-8][a-h][1-8]')"
    gos="$(cat "$work/uci"/engine-*.in | grep -c '^go ')"
    [ "$bestmoves" -eq "$gos" ] ||
      { echo "FAILED: $gos go commands but $bestmoves bestmove lines" >>"$work/uci.txt"; failed=1; } ;;
  forfeit)
    # Each case: the fake engine's command, the games, the forfeits and
    # the games in the PGN tools/match must report.
    for case in "second-move:$engine:1:1:1" "first-move:$engine at-once:2:2:1"; do
      IFS=: read -r name command games forfeits inpgn <<<"$case"
      match "$name" -e "$command" fairymax "$games" 40/0:10
      status=$?
      report="$work/$name.txt"
      found="$(grep -c 'ABNORMAL: .*[Ff]orfeit' "$report")"
      if [ "$status" -eq 1 ] && [ "$found" -eq "$forfeits" ] &&
        grep -q "^Games: $games in xboard's logs, $inpgn of them in the PGN" "$report"; then
        echo "$name: the fake engine's $forfeits forfeits in $games games were caught" >>"$report"
      else
        echo "FAILED: $name: $found of the fake engine's $forfeits forfeits caught (status $status)" >>"$report"
        failed=1
      fi
      if [ "$failed" -eq 1 ]; then show "$name"; else cat "$report"; fi
    done
    [ "$failed" -eq 0 ] && rm -rf "$work"
    exit "$failed" ;;
  *) echo "xboard_games.sh: unknown match '$mode'" >&2; exit 2 ;;
esac

if [ "$failed" -eq 0 ]; then
  cat "$work/$mode.txt"
  rm -rf "$work"
else
  show "$mode"
fi
exit "$failed"
