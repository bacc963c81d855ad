#!/usr/bin/env bash
# Times brontelix-cli against find and fdfind on a synthetic tree, warm or cold cache.
#   bench/run.sh [ENTRIES] [--cold]     (default 1000000 entries, warm)
# The tree is kept in bench/out/ and reused. Cold mode drops the page cache (root only).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
source "$root/scripts/deps.sh"
brontelix_install_deps hyperfine fd-find python3 time

entries="${1:-1000000}"
mode="${2:-}"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null
cli="$build/src/cli/brontelix-cli"

tree="$here/out/tree-$entries"
if [ ! -d "$tree" ]; then
  python3 "$here/make_tree.py" "$entries" "$tree.tmp"
  mv "$tree.tmp" "$tree"
fi

declare -A cmds=(
  [brontelix]="$cli -q -s 100 $tree"
  [find]="find $tree -type f -size +100M"
  [fdfind]="fdfind -uu --type f --size +100m . $tree"
)
order=(brontelix find fdfind)

prepare="true"
runs=10
if [ "$mode" = "--cold" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "--cold needs root (drop_caches)" >&2; exit 1; }
  prepare="sync; echo 3 > /proc/sys/vm/drop_caches"
  runs=5
fi

json="$here/out/hyperfine-$entries${mode:+-cold}.json"
args=()
for name in "${order[@]}"; do args+=(-n "$name" "${cmds[$name]} >/dev/null"); done
hyperfine --warmup 1 --runs "$runs" --prepare "$prepare" --export-json "$json" "${args[@]}"

python3 - "$json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print("\nratios to find (lower is faster):")
for name in ("brontelix", "fdfind"):
    print(f"  {name:10s} {r[name] / r['find']:.2f}  ({r[name]:.3f} s vs {r['find']:.3f} s)")
PY

echo
echo "peak memory (max RSS):"
for name in "${order[@]}"; do
  kb=$( { /usr/bin/time -f "%M" bash -c "${cmds[$name]} >/dev/null" ; } 2>&1 | tail -1 )
  printf "  %-10s %6d KB\n" "$name" "$kb"
done

echo
echo "the window (offscreen) against brontelix-cli, same tree, same run:"
for i in 1 2 3; do
  "$build/bench/brontelix-window-bench" "$tree" 100
  /usr/bin/time -f "brontelix-cli:  %e s" "$cli" -q -s 100 "$tree" >/dev/null
done

# The list at a million rows: every file of a flat tree at size 0, the viewport sampled while
# the list grows.
flat="$here/out/flat-1000000"
if [ ! -d "$flat" ]; then
  python3 "$here/make_tree.py" --flat 1000000 "$flat.tmp"
  mv "$flat.tmp" "$flat"
fi
echo
echo "the window (offscreen) listing 1,000,000 files:"
"$build/bench/brontelix-window-bench" "$flat" 0

# One folder of 1,000,000 files: its names are examined by every worker. find stats each
# entry here too (-size), so both do the same system calls.
one="$here/out/one-folder-1000000"
if [ ! -d "$one" ]; then
  python3 "$here/make_tree.py" --one-folder 1000000 "$one.tmp"
  mv "$one.tmp" "$one"
fi
echo
echo "one folder of 1,000,000 files, every file listed:"
hyperfine --warmup 1 --runs "$runs" --prepare "$prepare" \
  -n brontelix "$cli -q -s 0 $one >/dev/null" -n find "find $one -type f -size -1 >/dev/null"

if [ -x "$build/bench/brontelix-bench" ]; then
  echo
  "$build/bench/brontelix-bench" --benchmark_min_time=0.2
fi
