#!/usr/bin/env bash
# Listens to the window with Orca, by hand: a private X server, D-Bus session and AT-SPI bus,
# the window started on a small folder with analysis on, a search started with Enter, a click
# on the first row and then Down, Down, Up. Prints what Orca said (its debug log's speech
# lines) for each language. Speech goes to a generic speech-dispatcher module that writes
# nothing aloud, since a machine without a sound card otherwise blocks Orca.
# Needs orca, speech-dispatcher, xvfb, openbox and xdotool; not part of the test suite.
# Usage: orca_listen.sh BRONTELIX [LANGUAGE_NUMBERS...]   (0 English ... 5 Polish; default all)
set -euo pipefail

program="$(realpath "$1")"
shift
languages=("${@:-0 1 2 3 4 5}")
for tool in orca Xvfb openbox xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

if [ -z "${BRONTELIX_IN_SESSION:-}" ]; then
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    for lang in ${languages[*]}; do
        echo "== language $lang"
        BRONTELIX_IN_SESSION=1 SCRATCH="$scratch" LANG_NUMBER="$lang" \
            dbus-run-session -- bash "$0" "$program" 2>/dev/null || true
        grep -a "SPEECH OUTPUT" "$scratch/orca.debug" | sed 's/^.*SPEECH OUTPUT: //' || true
    done
    exit 0
fi

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    pkill -u "$(id -u)" -f "speech-dispatcher.*$SCRATCH" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT

export HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/.config"
export XDG_RUNTIME_DIR="$SCRATCH/runtime"
rm -rf "$HOME" "$XDG_RUNTIME_DIR" "$SCRATCH/fixture" "$SCRATCH/orca.debug"
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher/modules" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<EOF
AddModule "silent" "sd_generic" "silent.conf"
DefaultModule silent
EOF
cat >"$XDG_CONFIG_HOME/speech-dispatcher/modules/silent.conf" <<'EOF'
GenericExecuteSynth "true"
GenericLanguage "en" "en" "utf-8"
AddVoice "en" "MALE1" "en"
EOF
# The window's settings, all of them (one missing means defaults for all): analysis on, the
# language asked for.
mkdir -p "$XDG_CONFIG_HOME/brontelix"
{
    printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brontelix]\n'
    printf '"Lang"=dword:%08x\n"Analyze"=dword:00000001\n' "$LANG_NUMBER"
    cat <<'EOF'
"MinFileSizeIndex"=dword:00000001
"FileSizeInComboBox"=hex:00,00,00,00,00,00,59,40
"SearchInSubfolders"=dword:00000001
"AutoscrollList"=dword:00000001
"ShowFullPath"=dword:00000001
"ShowSize"=dword:00000001
"CompareCreated"=dword:00000000
"CompareModified"=dword:00000000
"CompareAccessed"=dword:00000000
"CompareCreatedIndex"=dword:00000000
"CompareModifiedIndex"=dword:00000000
"CompareAccessedIndex"=dword:00000000
"Maximize"=dword:00000000
"PositionX"=dword:00000063
"PositionY"=dword:00000050
"SizeX"=dword:00000320
"SizeY"=dword:00000269
"PaddingForSize"=dword:00000050
"UseSystemIcon"=dword:00000000
"ShowIconInTray"=dword:00000001
"AnimationIcon"=dword:00000001
"MinimizeToTray"=dword:00000000
"StyleHotSettings"=dword:00000001
"OneFileSystem"=dword:00000000
"ShowMap"=dword:00000000
"MapWidth"=dword:00000190
EOF
} >"$XDG_CONFIG_HOME/brontelix/user.reg"
fixture="$SCRATCH/fixture"
mkdir -p "$fixture/sub" "$fixture/home/u/.cache"
truncate -s 150M "$fixture/film.mkv"
truncate -s 120M "$fixture/sub/image.iso"
truncate -s 300M "$fixture/home/u/.cache/x.bin"

exec 3>"$SCRATCH/display"
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$SCRATCH/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$SCRATCH/display")"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 QT_QPA_PLATFORM=xcb \
    "$program" /path "$fixture" >/dev/null 2>&1 &
pids+=($!)
sleep 3
orca --replace -u "$SCRATCH/orca-prefs" --debug-file="$SCRATCH/orca.debug" >/dev/null 2>&1 &
pids+=($!)
sleep 6
window="$(xdotool search --onlyvisible --name Brontelix | head -n1)"
xdotool windowactivate --sync "$window"
sleep 1
xdotool key Return # the path box has the focus: Enter starts the search
sleep 3
# The first row of the list, under the menu bar, in the right half of the window.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH * 2 / 3)) $((Y + 30))
sleep 0.5
xdotool click 1
sleep 2
for key in Down Down Up; do
    xdotool key "$key"
    sleep 1.5
done
