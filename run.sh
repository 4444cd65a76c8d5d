#!/usr/bin/env bash
# Installs what is missing, builds, makes TELMARO.MDB from the bundled data when there is none, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh build
if [ ! -e build/TELMARO.MDB ] && [ -x build/telmaro-mkdb ] && [ -f data/ken_all.zip ]; then
  echo "Building build/TELMARO.MDB from the bundled data..."
  build/telmaro-mkdb --history data/history build/TELMARO.MDB data/ken_all.zip data/jigyosyo.zip
fi
exec build/telmaro "$@"
