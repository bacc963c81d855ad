#!/usr/bin/env bash
# The window through a screen reader's eyes: a private D-Bus session with the AT-SPI bus, the
# real `brontelix` started on a small folder (once per language, the language taken from the
# environment as on a first start), and atspi_reader.py walking what it exposes. Run inside
# with_x_session.sh. Exit 77 (skipped) when pyatspi or the AT-SPI bus is not installed.
# Usage: atspi_session.sh BRONTELIX (BRONTELIX_LOCALES="en_US de_DE" narrows the languages)
set -euo pipefail

program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
launcher=/usr/libexec/at-spi-bus-launcher
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "SKIP: pyatspi is not installed (apt-get install python3-pyatspi)" >&2
    exit 77
fi
if [ ! -x "$launcher" ] || ! command -v dbus-run-session >/dev/null; then
    echo "SKIP: the AT-SPI bus is not installed (apt-get install at-spi2-core dbus-daemon)" >&2
    exit 77
fi

if [ -z "${BRONTELIX_IN_SESSION:-}" ]; then
    BRONTELIX_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

scratch="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

"$launcher" --launch-immediately >"$scratch/bus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done

# Sparse files above the default minimum size of 100 MiB: no disk space taken.
folder="$scratch/a11y-fixture"
mkdir -p "$folder/sub"
truncate -s 150M "$folder/film.mkv"
truncate -s 120M "$folder/sub/image.iso"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
rc=0
for locale in ${BRONTELIX_LOCALES:-en_US ru_RU de_DE uk_UA be_BY pl_PL}; do
    home="$scratch/$locale"
    mkdir -p "$home/config" "$home/runtime"
    chmod 700 "$home/runtime"
    # Its own settings and single-instance channel: a first start, in that language.
    env LANG="$locale.UTF-8" LC_ALL= LANGUAGE= XDG_CONFIG_HOME="$home/config" \
        XDG_RUNTIME_DIR="$home/runtime" XDG_DATA_HOME="$home/data" \
        "$program" /path "$folder" >"$home/window.log" 2>&1 &
    window=$!
    args=(--translated)
    [ "$locale" = en_US ] && args=(--search a11y-fixture)
    if ! /usr/bin/python3 "$here/atspi_reader.py" "${args[@]}" >"$home/reader.out"; then
        echo "--- $locale: the reader failed; the window said:" >&2
        cat "$home/window.log" >&2
        rc=1
    fi
    echo "=== $locale" && cat "$home/reader.out"
    kill "$window" 2>/dev/null || true
    wait "$window" 2>/dev/null || true
done
exit "$rc"
