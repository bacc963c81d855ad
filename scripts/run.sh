#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the window with the arguments given
# (brontelix-cli is built beside it: build/release/src/cli/brontelix-cli).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
source "$here/deps.sh"
brontelix_install_deps

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" >&2
exec "$build/src/app/brontelix" "$@"
