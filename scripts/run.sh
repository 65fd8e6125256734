#!/usr/bin/env bash
# Sets everything up, builds the release build and starts the game.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -x build/release/src/app/velmo ]; then
  exec build/release/src/app/velmo "$@"
fi
echo "The game's window is not built yet: this builds the libraries only."
