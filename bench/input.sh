#!/usr/bin/env bash
# Reading a list beside walking the tree it came from: brontelix-cli --input on the JSON lines of
# a walk of TREE (default: bench/out/flat-1000000, made by bench/scale.sh), against the walk
# itself, both at size 0 (every file listed). Wall time (median of RUNS, default 5) and peak
# memory (max RSS) of each, printing nothing but the figures.
#   bench/input.sh [TREE] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tree="${1:-$here/out/flat-1000000}"
runs="${2:-5}"
cli="${BRONTELIX_CLI:-$here/../build/release/src/cli/brontelix-cli}"
[ -d "$tree" ] || { echo "no tree $tree: make one with bench/scale.sh" >&2; exit 1; }
[ -x "$cli" ] || { echo "no $cli: build a Release first (or set BRONTELIX_CLI)" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$cli" -q -s 0 --print json "$tree" >"$out/list.json"
echo "tree $tree: $(wc -l <"$out/list.json") records, $(du -h "$out/list.json" | cut -f1) of JSON"

# NAME then the command: the median wall time and the largest max RSS over the runs.
measure() {
  local name=$1
  shift
  local times=() rss=0
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e %M' -o "$out/time" "$@" >/dev/null
    read -r t m <"$out/time"
    times+=("$t")
    [ "$m" -gt "$rss" ] && rss=$m
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  printf '%-44s %6s s  %7s MB\n' "$name" "$median" "$((rss / 1024))"
}

measure "walk   -s 0 --sort size" "$cli" -q -s 0 --sort size "$tree"
measure "--input -s 0 --sort size" "$cli" -q -s 0 --sort size --input "$out/list.json"
measure "walk   -s 0 --sort size --print json" "$cli" -q -s 0 --sort size --print json "$tree"
measure "--input -s 0 --sort size --print json" "$cli" -q -s 0 --sort size --print json --input "$out/list.json"
measure "--input - (from a pipe) -s 0 --sort size" sh -c "cat '$out/list.json' | '$cli' -q -s 0 --sort size --input -"
