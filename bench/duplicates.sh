#!/usr/bin/env bash
# brontelix-cli --duplicates beside jdupes and rdfind on a few GB of real data, kept in
# bench/out/dupes/:
#   bench/duplicates.sh [--cold]
# The tree (about 2.6 GB): sets of large files with copies (in other folders, one hard link),
# near-copies that differ only in their last byte or in a byte in the middle, and unique files of
# sizes that others have too. Times each program warm (hyperfine, one run before), and cold
# (page cache dropped before each run) with --cold when root. Prints the ratios of the same run
# and brontelix's bytes read per byte of copies found (its summary's "read:" line).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
source "$root/scripts/deps.sh"
brontelix_install_deps hyperfine python3 jdupes rdfind

cold=0
[ "${1:-}" = "--cold" ] && cold=1
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target brontelix-cli >/dev/null
cli="$build/src/cli/brontelix-cli"
tree="$here/out/dupes"

if [ ! -d "$tree" ]; then
  python3 - "$tree.tmp" <<'EOF'
import os, sys
top = sys.argv[1]
MiB = 1 << 20
def block(seed, size):
    # Incompressible bytes, fast: one random MiB turned per seed.
    base = bytearray(os.urandom(MiB))
    out = bytearray()
    while len(out) < size:
        base[0:8] = seed.to_bytes(4, "little") + len(out).to_bytes(4, "little")
        out += base
    return bytes(out[:size])
def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
n = 0
for i, size in enumerate([300 * MiB, 200 * MiB, 150 * MiB, 100 * MiB]):
    data = block(i, size)
    for copy in range(2 if i else 3):
        write(f"{top}/set{i}/copy{copy}/file{i}.bin", data)
    last = bytearray(data[-1:]); last[0] ^= 0xFF
    write(f"{top}/near/last{i}.bin", data[:-1] + bytes(last))
    mid = bytearray(data[size // 2:size // 2 + 1]); mid[0] ^= 0xFF
    if i >= 2:
        write(f"{top}/near/middle{i}.bin", data[:size // 2] + bytes(mid) + data[size // 2 + 1:])
    write(f"{top}/unique/u{i}.bin", block(100 + i, size))
os.link(f"{top}/set1/copy0/file1.bin", f"{top}/set1/link1.bin")
EOF
  mv "$tree.tmp" "$tree"
fi
du -sh "$tree"

results="$here/out/dupes-results"
mkdir -p "$results"
brontelix=("$cli" -q -s 0 --duplicates "$tree")
jdupes=(jdupes -r -q "$tree")
rdfind=(rdfind -dryrun true -outputname "$results/rdfind.txt" "$tree")

"$cli" --lang en -s 0 --duplicates "$tree" 2>&1 >/dev/null | grep -E '^(Groups|Read):'

join() { local IFS=' '; echo "$*"; }
# Warm: every file in the page cache before each run (brontelix drops only the pages that its
# own reads brought in, so a run of it would otherwise leave the next one cold).
prepare="find '$tree' -type f -exec cat {} + >/dev/null"
runs="--runs 3"
if [ "$cold" = 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "--cold needs root (to drop the page cache)" >&2
    exit 1
  fi
  prepare="sync; echo 3 > /proc/sys/vm/drop_caches"
  runs="--runs 3"
fi
hyperfine $runs ${prepare:+--prepare "$prepare"} --export-json "$results/times.json" \
  -n brontelix "$(join "${brontelix[@]}")" \
  -n jdupes "$(join "${jdupes[@]}")" \
  -n rdfind "$(join "${rdfind[@]}")" >"$results/hyperfine.txt" 2>&1 || {
  cat "$results/hyperfine.txt"
  exit 1
}
python3 - "$results/times.json" <<'EOF'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
b = r["brontelix"]["mean"]
for name in ("brontelix", "jdupes", "rdfind"):
    x = r[name]
    print(f"{name:10} mean {x['mean']:.2f} s (min {x['min']:.2f}, max {x['max']:.2f})  "
          f"brontelix / {name} = {b / x['mean']:.2f}")
EOF
