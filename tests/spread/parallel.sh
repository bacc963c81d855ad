#!/usr/bin/env bash
# GNU parallel runs a listing per "machine" (here a folder each) and one brontelix-cli merges
# them from standard input, as the README shows for servers over ssh.
set -euo pipefail
cli=$1
command -v parallel >/dev/null || { echo "SKIP: GNU parallel is not installed" >&2; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/common.sh"
make_hosts
cd "$tmp"
parallel --will-cite "$cli" -q -s 0 --print json --host {} "$tmp/DIR_{}" ::: a b |
  "$cli" -q -s 0 --input - --sort size --print json >merged.json
check_merged merged.json
# One file per task, merged with --input (the Slurm pattern): the same list.
parallel --will-cite "$cli" -q -s 0 --print json --host {} "$tmp/DIR_{}" '>' part-{}.json ::: a b
cat part-*.json | "$cli" -q -s 0 --input - --sort size --print json >merged-files.json
check_merged merged-files.json
echo "ok"
