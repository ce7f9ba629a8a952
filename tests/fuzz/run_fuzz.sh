#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 60) at the same time, each on
# its seed corpus, with the protocol dictionary where it fits. New inputs
# and any crash go to WORKDIR (default: a fresh temporary directory); the
# checked-in corpus is only read. Exit status 1 when a target found
# something; its log is printed.
#   tests/fuzz/run_fuzz.sh BUILD_DIR [SECONDS] [WORKDIR]
set -uo pipefail
build=${1:?usage: run_fuzz.sh BUILD_DIR [SECONDS] [WORKDIR]}
seconds=${2:-60}
work=${3:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"

declare -A dict=([protocol]=protocol [editmode]=protocol [config]=config [fen]=fen [games]=protocol [uci]=uci)
pids=()
for target in protocol config editmode fen games uci; do
  mkdir -p "$work/$target"
  "$build/tests/fuzz/quintar-fuzz-$target" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=4096 -dict="$here/${dict[$target]}.dict" \
    -artifact_prefix="$work/$target-" "$work/$target" "$here/corpus/$target" \
    > "$work/$target.log" 2>&1 &
  pids+=($!)
done

status=0
targets=(protocol config editmode fen games uci)
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "== quintar-fuzz-${targets[$i]} found something:"
    tail -n 60 "$work/${targets[$i]}.log"
    status=1
  else
    echo "== quintar-fuzz-${targets[$i]}: $(grep -E '^Done [0-9]+ runs' "$work/${targets[$i]}.log")"
  fi
done
exit $status
