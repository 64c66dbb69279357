#!/usr/bin/env bash
# Installs the dependencies (unless VTX_SKIP_DEPS=1), builds the game and starts
# it on the bundled sample data. Extra arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ "${VTX_SKIP_DEPS:-0}" = 1 ] || "$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=Release -DVTX_TESTS=OFF -DVTX_BENCH=OFF -DVTX_FUZZ=OFF
if [ ! -x "$root/build/vortaxe" ]; then
  echo "Everything is built; the game binary does not exist yet."
  exit 0
fi
cd "$root"
exec env VORT_DATA="$root" "$root/build/vortaxe" "$@"
