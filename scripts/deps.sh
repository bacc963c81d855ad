#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, only when some are missing.
# Sourced by run.sh and test.sh; works as root or through sudo.
set -euo pipefail

BRONTELIX_PACKAGES=(
  build-essential cmake ninja-build git pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  util-linux passwd tzdata locales
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev qt6-translations-l10n fonts-dejavu-core
  desktop-file-utils appstream file groff-base
  shared-mime-info adwaita-icon-theme python3
  qt6-qpa-plugins xvfb openbox trayer x11-utils xdotool
  trash-cli libglib2.0-bin gvfs-daemons dbus-daemon
  parallel openssh-server openssh-client
  libssl-dev jdupes rdfind btrfs-progs
  python3-pyatspi at-spi2-core
)

brontelix_install_deps() {
  local missing=()
  for p in "${BRONTELIX_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Missing packages (${missing[*]}) and no sudo: install them as root." >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
