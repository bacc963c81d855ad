# Two folders standing for two machines, with files of sizes that no two share (so that a merged
# list sorted by size has one order), and the expected merge: each folder walked on its own with
# its host named, the listings together.
# Sourced by the tests of this folder; $cli is brontelix-cli, $tmp a fresh folder.
make_hosts() {
  mkdir -p "$tmp/DIR_a/deep/er" "$tmp/DIR_b"
  head -c 3001 /dev/zero >"$tmp/DIR_a/one.iso"
  head -c 5002 /dev/zero >"$tmp/DIR_a/deep/er/two
line"
  head -c 7003 /dev/zero >"$tmp/DIR_b/three$(printf '\377')"
  head -c 4004 /dev/zero >"$tmp/DIR_b/four.mkv"
  for h in a b; do
    "$cli" -q -s 0 --print json --host "$h" "$tmp/DIR_$h"
  done >"$tmp/expected.json"
}

# The merged list against the walks: the same records, and in order of size.
check_merged() {
  local merged=$1
  if ! diff <(sort "$tmp/expected.json") <(sort "$merged"); then
    echo "FAIL: the merged list is not the walks' records" >&2
    exit 1
  fi
  local sizes
  sizes=$(grep -o '"size":[0-9]*' "$merged" | tr -d '"size:' | tr '\n' ' ')
  if [ "$sizes" != "7003 5002 4004 3001 " ]; then
    echo "FAIL: not sorted by size: $sizes" >&2
    exit 1
  fi
  for h in a b; do
    if [ "$(grep -c "\"host\":\"$h\"}" "$merged")" != 2 ]; then
      echo "FAIL: host $h does not name its two files" >&2
      exit 1
    fi
  done
}
