#!/usr/bin/env bash
# Makes the guides' pictures from the real program: the process test plays
# a visit of the built vexlot on a pseudo-terminal and, with
# VEXLOT_SCREENSHOT_DIR set, saves what the caller's terminal shows as ANSI
# art when the machine and the final scoreboard are up; ansilove turns them
# into docs/screenshots/machine.png and docs/screenshots/scoreboard.png.
# The watch process test does the same for the sysop's terminal running
# `vexlot watch 1` beside such a visit: docs/screenshots/watch.png.
# Each run plays new spins, so the machine picture changes from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v ansilove >/dev/null; then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends ansilove
fi

cmake -S . -B build -G Ninja -DVEXLOT_TESTS=ON >/dev/null
cmake --build build -j "$(nproc)" --target vexlot vexcfg vexlot_tests

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The visit stops spinning after its first win; a few visits in a row nearly
# always give a picture with a winning spin's paylines.
for try in 1 2 3 4 5; do
  if ! VEXLOT_SCREENSHOT_DIR="$work" build/tests/vexlot_tests \
      --gtest_filter='Process.ACallerPlaysAVisitThroughTheBoardsTerminal' >"$work/log" 2>&1; then
    cat "$work/log"
    exit 1
  fi
  grep -q 'Win \$' "$work/machine.ans" && break
done
if ! VEXLOT_SCREENSHOT_DIR="$work" build/tests/vexlot_tests \
    --gtest_filter='WatchProcess.TheWatcherSeesTheCallersScreenAndTypesTheSysopKeys' \
    >"$work/log" 2>&1; then
  cat "$work/log"
  exit 1
fi

mkdir -p docs/screenshots
for shot in machine scoreboard watch; do
  ansilove -q -o "docs/screenshots/$shot.png" "$work/$shot.ans"
  echo "docs/screenshots/$shot.png"
done
