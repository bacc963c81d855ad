#!/usr/bin/env bash
# The slower checks that CI does not run: clang-tidy over the sources, and the whole test suite
# built with AddressSanitizer + UndefinedBehaviorSanitizer and with ThreadSanitizer.
#   scripts/check.sh [tidy|asan|tsan]...     (default: all three)
# Debian's Qt is not built with TSan: reports from inside Qt are suppressed by
# scripts/tsan-suppressions.txt, and the window tests run under ASan/UBSan only.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
source "$here/deps.sh"
brontelix_install_deps clang-tidy

jobs="$(nproc)"
steps=("$@")
[ ${#steps[@]} -eq 0 ] && steps=(tidy asan tsan)

configure() { # folder, extra cmake arguments...
  local dir="$1"
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

for step in "${steps[@]}"; do
  case "$step" in
  tidy)
    dir="$root/build/tidy"
    configure "$dir"
    cmake --build "$dir" --parallel "$jobs" >/dev/null # generated moc sources must exist
    mapfile -t sources < <(cd "$root" && git ls-files 'src/*.cpp')
    (cd "$root" && run-clang-tidy -quiet -j "$jobs" -p "$dir" "${sources[@]/#/$root/}")
    ;;
  asan)
    dir="$root/build/asan"
    configure "$dir" -DBRONTELIX_SANITIZE=address,undefined
    cmake --build "$dir" --parallel "$jobs"
    (cd "$dir" && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --output-on-failure --parallel "$jobs")
    ;;
  tsan)
    dir="$root/build/tsan"
    configure "$dir" -DBRONTELIX_SANITIZE=thread
    # The build runs an instrumented Qt tool (the icon renderer): the same suppressions apply.
    # QProcess forks from a process with threads; the children only exec.
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$here/tsan-suppressions.txt"
    cmake --build "$dir" --parallel "$jobs"
    (cd "$dir" && ctest --output-on-failure --parallel "$jobs" -E '^mainwindow')
    ;;
  *)
    echo "unknown step: $step (tidy, asan or tsan)" >&2
    exit 2
    ;;
  esac
done
