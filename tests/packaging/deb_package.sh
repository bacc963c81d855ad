#!/usr/bin/env bash
# `cpack -G DEB` from the build folder as it is (the built programs, no new configure), then the
# package unpacked into a scratch root with `dpkg -x`: its library dependencies come from
# dpkg-shlibdeps, it holds the desktop files, and the programs run from there.
#   deb_package.sh BUILD_DIR
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build_dir="$1"
need_tool cpack cmake
need_tool dpkg-deb dpkg
need_tool dpkg-shlibdeps dpkg-dev
need_tool file file

(cd "$build_dir" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB"; }
debs=("$scratch"/out/brontelix_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no brontelix_*.deb: $(ls "$scratch/out")"
deb="${debs[0]}"

depends="$(dpkg-deb -f "$deb" Depends)"
# What the programs link (found by dpkg-shlibdeps, with versions) and the SVG icon engine the
# window loads as a plugin.
for package in "libc6 (>=" "libstdc++6 (>=" "libqt6core6 (>=" "libqt6widgets6 (>=" \
    "libqt6multimedia6 (>=" "libqt6svg6"; do
    [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
done
for field in Maintainer Section Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
done

root="$scratch/root"
dpkg -x "$deb" "$root"
for file in usr/bin/brontelix usr/bin/brontelix-cli usr/share/applications/brontelix.desktop \
    usr/share/metainfo/io.github.brontelix.Brontelix.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/brontelix.svg usr/share/icons/hicolor/48x48/apps/brontelix.png \
    usr/share/brontelix/completed.wav usr/share/man/man1/brontelix.1.gz usr/share/man/man1/brontelix-cli.1.gz; do
    [ -s "$root/$file" ] || fail "the package lacks /$file"
done

"$root/usr/bin/brontelix-cli" --help >"$scratch/help" || fail "brontelix-cli --help from the package failed"
grep -q '^Usage: brontelix-cli' "$scratch/help" || fail "brontelix-cli --help printed no usage"
# And a search: the package's own data folder holds one file of a few tens of KiB.
found="$("$root/usr/bin/brontelix-cli" -q -s 0.01 "$root/usr/share/brontelix")"
[ "$found" = "$(stat -c %s "$root/usr/share/brontelix/completed.wav")	$root/usr/share/brontelix/completed.wav" ] ||
    fail "brontelix-cli from the package listed: $found"
echo "$(basename "$deb"): Depends: $depends: ok"
