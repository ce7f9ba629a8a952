#!/usr/bin/env bash
# Fairy-Max as an opponent that offers a draw on its 2nd move and every
# 10th after it: the xboard game test sees that the engine declines (xboard
# hands it the offer as "draw"; an answer xboard takes for acceptance ends
# the game "Draw agreed"). Each line is passed on as it comes.
fairymax="$(command -v fairymax || echo /usr/games/fairymax)"
moves=0
"$fairymax" "$@" | while IFS= read -r line; do
  printf '%s\n' "$line"
  case "$line" in
    "move "*)
      moves=$((moves + 1))
      [ $((moves % 10)) -eq 2 ] && printf 'offer draw\n' ;;
  esac
done
