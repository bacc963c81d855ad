# Shared by the packaging tests (sourced). Each test works in a scratch folder removed on exit.
# Exit code 77 means "skipped" to CTest (SKIP_RETURN_CODE).

set -euo pipefail

scratch="$(mktemp -d "${TMPDIR:-/tmp}/brontelix-packaging.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

skip() {
    echo "SKIPPED: $*" >&2
    exit 77
}

need_tool() { # TOOL PACKAGE
    command -v "$1" >/dev/null || skip "$1 is not installed (Debian package $2; scripts/deps.sh installs it)"
}

# Installs the build folder $1 into the prefix $2 as a user would.
install_tree() {
    cmake --install "$1" --prefix "$2" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log" >&2; fail "cmake --install $1 --prefix $2"; }
}
