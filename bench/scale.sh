#!/usr/bin/env bash
# The window and brontelix-cli at scale, side by side, on trees made here and kept in bench/out/:
#   bench/scale.sh [--flat-only] [ENTRIES...]   (default 1000000; 3000000 and 10000000 take long
#                                                to make)
# --flat-only makes and measures only flat-N: the three trees of 10,000,000 entries need more
# inodes than a 256 GB ext4 disk has (16.7M), one of them fits.
# For each ENTRIES: flat-N (N empty files, 1000 to a folder: a search at size 0 lists N rows),
# one-folder-N (N empty files in one folder) and tree-N (the nested tree of run.sh). Prints one
# table per ENTRIES: memory per listed row, repeated searches, search time, sorts, export,
# one huge folder, system calls per entry, analysis with system icons; the raw figures stay in
# bench/out/scale-N/. Every run is warm (one run before the timed ones). Needs strace and
# hyperfine (installed when missing).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
source "$root/scripts/deps.sh"
brontelix_install_deps hyperfine python3 time strace

flat_only=0
if [ "${1:-}" = "--flat-only" ]; then
  flat_only=1
  shift
fi
[ $# -gt 0 ] || set -- 1000000
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target brontelix-cli brontelix-window-bench >/dev/null
cli="$build/src/cli/brontelix-cli"
window="$build/bench/brontelix-window-bench"

# The window's settings from a store of its own: the defaults, whatever the user keeps.
config="$(mktemp -d "${TMPDIR:-/tmp}/brontelix-scale.XXXXXX")"
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME="$config"
export QT_QPA_PLATFORM=offscreen

make_tree() { # KIND ENTRIES FOLDER
  local kind="$1" n="$2" dir="$3"
  [ -d "$dir" ] && return
  local need=$((n + n / 100 + 1000))
  local free
  free=$(df --output=iavail "$here/out" | tail -1)
  if [ "$free" -lt "$need" ]; then
    echo "not enough inodes for $dir: $free free, $need needed" >&2
    exit 1
  fi
  case "$kind" in
    flat) python3 "$here/make_tree.py" --flat "$n" "$dir.tmp" ;;
    one) python3 "$here/make_tree.py" --one-folder "$n" "$dir.tmp" ;;
    nested) python3 "$here/make_tree.py" "$n" "$dir.tmp" ;;
  esac
  mv "$dir.tmp" "$dir"
}

# "SECONDS KB" of one run of the command, its output thrown away.
timed() { /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1; }

# The median time and the largest max RSS of RUNS runs, after one untimed run: "=NAME_seconds",
# "=NAME_max_rss_kb".
cli_figures() { # NAME RUNS COMMAND...
  local name="$1" runs="$2"
  shift 2
  "$@" >/dev/null 2>&1 || true
  local all=()
  for _ in $(seq "$runs"); do all+=("$(timed "$@")"); done
  printf '%s\n' "${all[@]}" | python3 -c '
import statistics, sys
rows = [line.split() for line in sys.stdin if line.strip()]
print(f"={sys.argv[1]}_seconds {statistics.median(float(r[0]) for r in rows):.3f}")
print(f"={sys.argv[1]}_max_rss_kb {max(int(r[1]) for r in rows)}")' "$name"
}

strace_calls() { # NAME COMMAND...: system calls of the whole run (all threads)
  local name="$1"
  shift
  local out="$dir/strace-$name.txt"
  strace -f -c -o "$out" "$@" >/dev/null 2>&1 || true
  echo "=${name}_calls $(awk '$NF == "total" { print $4 }' "$out")"
}

mkdir -p "$here/out"
for n in "$@"; do
  flat="$here/out/flat-$n"
  one="$here/out/one-folder-$n"
  nested="$here/out/tree-$n"
  make_tree flat "$n" "$flat"
  if [ "$flat_only" = 0 ]; then
    make_tree one "$n" "$one"
    make_tree nested "$n" "$nested"
  fi
  dir="$here/out/scale-$n"
  rm -rf "$dir"
  mkdir -p "$dir"
  figures="$dir/figures.txt"
  echo "== $n entries: $(date -u '+%Y-%m-%d %H:%M UTC'), load: $(uptime | sed 's/.*load/load/')"

  # The window: memory per row, eight searches, sorts, export; the CLI before and after it.
  echo "-- window, $n rows, 8 searches, sorts, export"
  {
    cli_figures cli_before 3 "$cli" -q -s 0 "$flat"
    "$window" "$flat" 0 --searches 8 --sort --export "$dir" | tee "$dir/window.txt" >&2
    cli_figures cli_after 3 "$cli" -q -s 0 "$flat"
  } >>"$figures"
  grep -h '^=' "$dir/window.txt" >>"$figures"

  echo "-- brontelix-cli export and sort"
  {
    cli_figures cli_plain 3 "$cli" -q -s 0 "$flat"
    cli_figures cli_csv 3 "$cli" -q -s 0 -e "$dir/cli.csv" "$flat"
    cli_figures cli_sort 3 "$cli" -q -s 0 --sort size "$flat"
  } >>"$figures"
  rm -f "$dir/cli.csv"

  if [ "$flat_only" = 0 ]; then
    echo "-- one folder of $n files"
    hyperfine --warmup 1 --runs 5 --export-json "$dir/one-folder.json" \
      -n brontelix "$cli -q -s 0 $one >/dev/null" -n find "find $one -size -1 >/dev/null" >&2
    python3 - "$dir/one-folder.json" >>"$figures" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(f"=one_{r['command']}_seconds {r['mean']:.3f}")
PY

    echo "-- system calls, tree-$n"
    echo "=nested_entries $(find "$nested" -mindepth 1 | wc -l)" >>"$figures"
    {
      strace_calls cli "$cli" -q -s 0 "$nested"
      strace_calls find find "$nested" -size -1
    } >>"$figures"
  fi

  echo "-- analysis and system icons, $n rows"
  {
    cli_figures cli_analysis 3 "$cli" -a -q -s 0 "$flat"
    "$window" "$flat" 0 --searches 2 --analysis --system-icons |
      tee "$dir/window-analysis.txt" | sed -n 's/^=/=analysis_/p'
  } >>"$figures"

  python3 "$here/scale_table.py" "$n" "$figures" | tee "$dir/table.md"
done
