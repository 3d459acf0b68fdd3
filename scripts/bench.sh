#!/usr/bin/env bash
# Measures the waiting door (CPU used while it waits 10 s at a prompt, and
# the time from a key arriving to its echo leaving), then the player file
# (load, sort and save of a player.dat of 100,000 players).
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -G Ninja -DVEXLOT_TESTS=OFF >/dev/null
cmake --build build --target input_bench player_file_bench
build/input_bench
echo
exec build/player_file_bench
