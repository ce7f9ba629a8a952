#!/usr/bin/env bash
# Prints the include graph between the engine's folders (how many includes
# each folder makes of each other folder) and lists every include that
# points up a layer: board < eval < search < engine. Exits 1 when there is
# one, so that CI fails on it.
#
#   tools/include_graph.sh [SOURCE_ROOT]
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

layers=(board eval search engine)
declare -A rank=()
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

declare -A edges=()
upward=()
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)/'
for from in "${layers[@]}"; do
  [ -d "$from" ] || continue
  while IFS=: read -r file line text; do
    [[ $text =~ $pattern ]] || continue
    to=${BASH_REMATCH[1]}
    [ -n "${rank[$to]+set}" ] || continue
    edges["$from -> $to"]=$(( ${edges["$from -> $to"]:-0} + 1 ))
    if [ "${rank[$to]}" -gt "${rank[$from]}" ]; then upward+=("$file:$line: $text"); fi
  done < <(grep -n -r -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' \
             --include='*.h' --include='*.cpp' "$from" || true)
done

for from in "${layers[@]}"; do
  for to in "${layers[@]}"; do
    n=${edges["$from -> $to"]:-0}
    [ "$n" -gt 0 ] && printf '%-6s -> %-6s %3d\n' "$from" "$to" "$n"
  done
done
echo "upward includes: ${#upward[@]}"
for u in "${upward[@]}"; do echo "  $u"; done
[ "${#upward[@]}" -eq 0 ]
