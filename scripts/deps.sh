#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing the suite needs.
# Idempotent: when everything is present it prints nothing and returns at once.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools qt6-declarative-dev qt6-charts-dev qt6-pdf-dev qt6-webengine-dev
  qt6-webchannel-dev qt6-svg-dev qt6-5compat-dev libgl-dev qt6-qpa-plugins qt6-image-formats-plugins
  # Qt's own translations: the standard dialogs speak Chinese
  qt6-translations-l10n
  # the X connection Qt runs on (the server finds its tray icon's place through it)
  libxcb1-dev
  # database
  libmariadb-dev libmariadbd-dev mariadb-server-core mariadb-client
  # crypto, hashing, formats
  libssl-dev libcrypt-dev libquazip1-qt6-dev libfreexl-dev libxlsxwriter-dev libzint-dev
  qtkeychain-qt6-dev zlib1g-dev
  # an independent CBOR decoder for the wire tests
  python3 python3-cbor2
  # benchmarks
  libbenchmark-dev
  # fonts and a display for screenshots
  fonts-noto-cjk fonts-arphic-ukai fonts-arphic-uming xvfb xauth x11-apps imagemagick poppler-utils
  # a window manager and a tray panel, for the tray icon's test on a real display
  openbox trayer
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq </dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
