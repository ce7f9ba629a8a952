#!/usr/bin/env bash
# A fake xboard engine that plays 1. e2e4 and then an impossible pawn move
# (e4e6): the xboard game test must catch the forfeit. With the argument
# "at-once" the impossible move is its very first one, so that a game it
# plays as White ends before any move is made (xboard leaves such a game
# out of its PGN; tools/match must count it all the same).
moved=0
[ "${1:-}" = "at-once" ] && moved=1
while IFS= read -r line; do
  case "$line" in
    protover*)
      echo 'feature myname="Quintar fake" setboard=0 sigint=0 sigterm=0 reuse=0 done=1' ;;
    quit) exit 0 ;;
    go)
      if [ "$moved" -eq 0 ]; then echo "move e2e4"; else echo "move e4e6"; fi
      moved=1 ;;
    [a-h][1-8][a-h][1-8]*)
      if [ "$moved" -eq 1 ]; then echo "move e4e6"; fi ;;
  esac
done
