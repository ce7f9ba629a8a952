#!/usr/bin/env bash
# Checks the deep perft positions (start position to depth 6, Kiwipete to
# depth 5) with the given quintar-perft binary.
set -euo pipefail
perft="${1:-build/quintar-perft}"
here="$(cd "$(dirname "$0")/.." && pwd)"
cmake -DPERFT="$perft" -DEPD="$here/tests/data/perft/standard-deep.epd" -P "$here/tests/run_perft_suite.cmake"
