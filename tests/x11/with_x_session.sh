#!/usr/bin/env bash
# Runs a command on a real X server of its own (Xvfb) with a window manager (openbox), and with
# a system tray (trayer) when BRONTELIX_X_TRAY=1: what the screen keeps after a scroll, what a
# window manager does with a window and when a tray appears show only there.
# Exit 77 (skipped) when Xvfb or openbox is not installed.
set -euo pipefail

for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (apt-get install xvfb openbox)" >&2
        exit 77
    fi
done

scratch="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
if [ ! -s "$scratch/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$scratch/display")"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
pids+=($!)
# The window manager owns the WM_S0 selection once it manages the screen.
for _ in $(seq 100); do
    if command -v xprop >/dev/null; then
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    fi
    sleep 0.1
done

if [ "${BRONTELIX_X_TRAY:-0}" = 1 ] && command -v trayer >/dev/null; then
    trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 &
    pids+=($!)
    sleep 0.5
fi

set +e
"$@"
rc=$?
exit "$rc"
