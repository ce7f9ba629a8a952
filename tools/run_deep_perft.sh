#!/usr/bin/env bash
# Checks the deep perft positions (start position to depth 6, Kiwipete to
# depth 5) with the given quintar-perft binary (by default the one in the
# repository's build folder).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
perft="${1:-$here/build/quintar-perft}"
if [ ! -x "$perft" ]; then
  echo "run_deep_perft.sh: no perft binary at '$perft'." >&2
  echo "Build it first (cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j4)" >&2
  echo "or name it: tools/run_deep_perft.sh path/to/quintar-perft" >&2
  exit 2
fi
cmake -DPERFT="$perft" -DEPD="$here/tests/data/perft/standard-deep.epd" -P "$here/tests/run_perft_suite.cmake"
