#!/usr/bin/env bash
# Builds the libFuzzer target of the settings-file parser with clang and runs it.
#   scripts/fuzz.sh [SECONDS]      (default 180)
# Not part of CI. The corpus grows in build/fuzz/corpus, seeded from fuzz/corpus/registry.
# An input that makes it fail is left in build/fuzz/crashes/: fix the parser and add the input
# to the tables of tests/platform/RegistryTest.cpp (readsEveryFormOfTheFormat when it is in the
# format, rejectsEveryLineThatIsNotInTheFormat when it is not).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
source "$here/deps.sh"
# libclang-rt-dev holds libclang_rt.fuzzer; only this script needs it.
brontelix_install_deps clang libclang-rt-dev

seconds="${1:-180}"
dir="$root/build/fuzz"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DBRONTELIX_FUZZ=ON -DBUILD_TESTING=OFF "${launcher[@]}" >/dev/null
cmake --build "$dir" --target registry_fuzz
mkdir -p "$dir/corpus" "$dir/crashes"
"$dir/fuzz/registry_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -dict="$root/fuzz/registry.dict" -artifact_prefix="$dir/crashes/" -print_final_stats=1 \
  "$dir/corpus" "$root/fuzz/corpus/registry"
