#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: every file a desktop needs is there, no path of the build
# machine is compiled into the programs, and the installed window, started from other folders,
# finds its chime through its own place (the current folder's completed.wav first).
#   installed_program.sh BUILD_DIR SOURCE_DIR
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build_dir="$(realpath "$1")"
source_dir="$(realpath "$2")"
need_tool strip binutils

prefix="$(realpath "$scratch")/prefix"
install_tree "$build_dir" "$prefix"

expected=(
    bin/brontelix
    bin/brontelix-cli
    share/applications/brontelix.desktop
    share/metainfo/io.github.brontelix.Brontelix.metainfo.xml
    share/icons/hicolor/scalable/apps/brontelix.svg
    share/brontelix/completed.wav
    share/man/man1/brontelix.1.gz
    share/man/man1/brontelix-cli.1.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/brontelix.png")
done
for file in "${expected[@]}"; do
    [ -s "$prefix/$file" ] || fail "cmake --install did not install $file"
done
for program in brontelix brontelix-cli; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

# Paths of this machine's source or build tree in the programs' own data (debug information set
# aside: it names the sources by design) would not exist where the program is installed. Source
# file names that assertions quote are harmless. Qt string literals are UTF-16: both encodings.
for program in brontelix brontelix-cli; do
    strip --strip-debug -o "$scratch/$program.nodebug" "$prefix/bin/$program"
    leaks="$({ strings -n 4 "$scratch/$program.nodebug" && strings -n 4 -e l "$scratch/$program.nodebug"; } |
        grep -F -e "$source_dir" -e "$build_dir" | grep -Ev '\.(c|cc|cpp|cxx|h|hpp)$' || true)"
    [ -z "$leaks" ] || fail "bin/$program has build-machine paths compiled in: $leaks"
done

# Read whole first: grep -q leaving early would cut the help short with a broken pipe.
help="$("$prefix/bin/brontelix-cli" --help)" ||
    fail "the installed brontelix-cli --help failed"
grep -q '^Usage: brontelix-cli' <<<"$help" ||
    fail "the installed brontelix-cli --help does not print its usage"

# The window keeps one instance per user over an abstract local socket; a window of the user's
# own must not receive this test's start. A network namespace of our own gives a private socket
# namespace; without one, a running window means the start cannot be tried.
isolate=()
if unshare -rn true 2>/dev/null; then
    isolate=(unshare -rn)
elif grep -q "@brontelix-$(id -u)\$" /proc/net/unix 2>/dev/null; then
    skip "a Brontelix window runs for this user and no network namespace can be made (unshare -rn)"
fi

home="$scratch/home"
mkdir -p "$home" "$scratch/run"
chmod 700 "$scratch/run"
# Starts the installed window offscreen in folder $1, waits until it has looked for its sound,
# ends it and prints what it said about the sound.
window_sound() {
    local err="$scratch/window.err" pid i
    : >"$err"
    (cd "$1" && exec env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
        XDG_RUNTIME_DIR="$scratch/run" QT_QPA_PLATFORM=offscreen \
        QT_LOGGING_RULES="brontelix.sound.debug=true" \
        "${isolate[@]}" "$prefix/bin/brontelix" >/dev/null 2>"$err") &
    pid=$!
    # A guard against a window that hangs before it looks, not a measurement.
    for ((i = 0; i < 300; i++)); do
        grep -q '^brontelix.sound: ' "$err" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    grep '^brontelix.sound: ' "$err" || {
        cat "$err" >&2
        fail "the installed window, started in $1, said nothing about its sound"
    }
}

elsewhere="$scratch/elsewhere"
own="$scratch/own sound"
mkdir -p "$elsewhere" "$own"
cp "$source_dir/resources/completed.wav" "$own/completed.wav"
# folder to start in | the sound it must load
cases=(
    "$elsewhere|$prefix/share/brontelix/completed.wav"
    "$own|$own/completed.wav"
)
for c in "${cases[@]}"; do
    folder="${c%%|*}"
    want="brontelix.sound: loaded \"${c#*|}\""
    got="$(window_sound "$folder")"
    [ "$got" = "$want" ] || fail "started in $folder: got '$got', want '$want'"
done
echo "installed tree complete, no build paths, window finds its sound: ok"
