#!/usr/bin/env bash
# Builds Vexlot and starts a local game on this terminal, in a game folder of
# its own (play/, beside the sources) that holds the shipped screens.
set -euo pipefail
cd "$(dirname "$0")/.."

# What the build needs: the compiler and CMake, and libsodium (the league's
# signatures are linked into the program).
source scripts/install_packages.sh
install_missing_packages cmake ninja-build g++ pkg-config libsodium-dev

if [[ ! -f build/CMakeCache.txt ]]; then
  # Playing needs no test libraries; the test command turns the tests on.
  cmake -S . -B build -G Ninja -DVEXLOT_TESTS=OFF >/dev/null
fi
cmake --build build -j "$(nproc)" --target vexlot vexcfg

mkdir -p play
cp -n assets/*.ans play/ 2>/dev/null || true

read -r rows cols < <(stty size 2>/dev/null || echo "25 80")
if ((rows < 25 || cols < 80)); then
  echo "This terminal is ${cols}x${rows}; the game needs 80x25 or larger. Resize it and run again." >&2
  exit 1
fi
cd play
exec ../build/vexlot LOCAL
