#!/usr/bin/env bash
# The installed launcher and AppStream metainfo, checked by the desktop's own validators and
# against each other and the program.
#   desktop_metadata.sh desktop|appstream BUILD_DIR SOURCE_DIR
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
mode="$1"
build_dir="$2"
source_dir="$3"
prefix="$scratch/prefix"
desktop_id="brontelix.desktop"
metainfo="share/metainfo/io.github.brontelix.Brontelix.metainfo.xml"

case "$mode" in
desktop)
    need_tool desktop-file-validate desktop-file-utils
    install_tree "$build_dir" "$prefix"
    entry="$prefix/share/applications/$desktop_id"
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $desktop_id"
    # Desktops match the running window to its launcher by the name the window gives Qt.
    grep -q "setDesktopFileName(\"${desktop_id%.desktop}\")" "$source_dir/src/mainwindow/MainWindowInstance.cpp" ||
        fail "the program start (InitProgram) does not name its launcher ${desktop_id%.desktop}"
    key() { sed -n "s/^$1=//p" "$entry"; }
    [ -x "$prefix/bin/$(key Exec | cut -d' ' -f1)" ] || fail "Exec=$(key Exec) is not an installed program"
    [ -s "$prefix/share/icons/hicolor/scalable/apps/$(key Icon).svg" ] ||
        fail "Icon=$(key Icon) is not in the installed hicolor theme"
    # Claiming folders would make the program the desktop's opener of every folder.
    if grep -q '^MimeType=.*inode/directory' "$entry"; then
        fail "$desktop_id claims inode/directory"
    fi
    ;;
appstream)
    need_tool appstreamcli appstream
    install_tree "$build_dir" "$prefix"
    appstreamcli validate --no-net "$prefix/$metainfo" || fail "appstreamcli validate rejects the metainfo"
    # The tree as a whole: the launchable that the metainfo names is installed beside it.
    appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree rejects the installed tree"
    grep -q "<launchable type=\"desktop-id\">$desktop_id</launchable>" "$prefix/$metainfo" ||
        fail "the metainfo does not name $desktop_id as its launchable"
    ;;
*)
    fail "unknown check $mode"
    ;;
esac
echo "$mode metadata: ok"
