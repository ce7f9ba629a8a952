#!/usr/bin/env bash
# Formats the C++ sources with the repository's .clang-format.
#
#   tools/format.sh            rewrite every tracked .cpp and .h file in place
#   tools/format.sh --check    list the files that would change; exit 1 if any
#   tools/format.sh [--check] FILE...   the same for the files named
#
# Uses clang-format-14 when installed, else clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format-14
command -v "$format" >/dev/null || format=clang-format
command -v "$format" >/dev/null || { echo "format.sh: clang-format not found" >&2; exit 2; }

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi

if [ $check -eq 0 ]; then
  "$format" -i --style=file "${files[@]}"
  exit 0
fi

changed=0
for f in "${files[@]}"; do
  lines=$("$format" --style=file "$f" | diff "$f" - | grep -c '^>' || true)
  if [ "$lines" -gt 0 ]; then
    echo "$f: $lines lines would change"
    changed=1
  fi
done
exit $changed
