#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev libsqlite3-dev libzip-dev libicu-dev
  libqt6network6 libssl3 ca-certificates  # telmaro-mkdb --download: Qt's TLS plugin, its OpenSSL, root certificates
  openssl  # the download tests make a self-signed certificate
  libgtest-dev libgmock-dev libbenchmark-dev
  sqlite3  # the look-up benchmark's baseline: the sqlite3 shell
  libboost-dev  # telmaro-server's HTTP library, Boost.Beast (header-only)
  chromium chromium-driver python3-selenium  # the server's web page tested in headless Chromium
  wrk  # the server's benchmark
  systemd  # systemd-analyze verify for the server's unit
  fonts-ipafont-gothic
  qt6-translations-l10n  # Qt's own texts (a text box's context menu, the file dialog) in Japanese
  librsvg2-bin help2man dpkg-dev fakeroot file desktop-file-utils appstream lintian
  man-db  # the package test reads the Japanese manual pages as man shows them
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq </dev/null
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
