#!/usr/bin/env bash
# Line and branch coverage of the engine's code (board, eval, search,
# engine) reached by each fuzz target on a corpus, with llvm-cov 14.
#   tests/fuzz/coverage.sh COVERAGE_BUILD_DIR CORPUS_ROOT
# COVERAGE_BUILD_DIR is configured with -DQUINTAR_FUZZ=ON
# -DQUINTAR_FUZZ_COVERAGE=ON; CORPUS_ROOT holds one directory per target
# (protocol, config, editmode, fen, games), e.g. tests/fuzz/corpus.
set -euo pipefail
build=${1:?usage: coverage.sh COVERAGE_BUILD_DIR CORPUS_ROOT}
corpus=${2:?usage: coverage.sh COVERAGE_BUILD_DIR CORPUS_ROOT}
source_root=$(cd "$(dirname "$0")/../.." && pwd)
profiles=$(mktemp -d)
for target in protocol config editmode fen games; do
  binary="$build/tests/fuzz/quintar-fuzz-$target"
  LLVM_PROFILE_FILE="$profiles/$target-%p.profraw" "$binary" -runs=0 "$corpus/$target" \
    > "$profiles/$target.log" 2>&1
  llvm-profdata-14 merge -sparse "$profiles/$target"-*.profraw -o "$profiles/$target.profdata"
  echo "== quintar-fuzz-$target ($(ls "$corpus/$target" | wc -l) inputs)"
  llvm-cov-14 report "$binary" -instr-profile="$profiles/$target.profdata" \
    "$source_root/board" "$source_root/eval" "$source_root/search" "$source_root/engine" |
    awk '/^TOTAL/ { printf "lines %s of %s (%s), branches %s of %s (%s)\n", $8 - $9, $8, $10, $11 - $12, $11, $13 }'
done
rm -rf "$profiles"
