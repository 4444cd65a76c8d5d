#!/usr/bin/env bash
# Builds the Debian package build/telmaro_VERSION_ARCH.deb from the build in build/: the two
# programs, the database made from data/, the menu entry, icons, metadata and manual pages.
# Install it with: sudo apt install ./build/telmaro_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh build
cd build
cpack -G DEB -B "$PWD" >/dev/null
rm -rf _CPack_Packages
ls "$PWD"/telmaro_*.deb
