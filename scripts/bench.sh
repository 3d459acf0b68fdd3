#!/usr/bin/env bash
# Figures for the door at work (not tests), each beside its floor measured in
# the same run on this machine and its target: the built vexlot on a
# pseudo-terminal as a board runs it and as a sysop plays it, against a
# raw-mode echo program and a one-byte C program; its instructions under
# callgrind; the exit with a player.dat of 100,000 through the real
# program, a hang-up there, page turns on a loopback socket; the league's
# round trip from a board's `vexlot league send` to the hub's table kept by
# that board, through two real binkd on loopback; then player.dat's load,
# sort and save in-process; the league's: a board's send and what a league
# adds to a visit's save, in-process, and a league hub's toss of a week of
# 1,000 boards through the real program.  Builds a Release build in
# build-bench, installs strace and valgrind if they are missing (as
# scripts/test.sh installs its packages), and prints the table at the end.
# `scripts/bench.sh exit trace` runs only those groups of door_bench's rows
# (bench/door_bench.cpp names them) and skips the in-process rows;
# `scripts/bench.sh league` only the league's rows (the round trip of
# bench/door_bench.cpp, bench/league_board_bench.cpp, bench/league_bench.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in strace valgrind; do
  command -v $tool >/dev/null && continue
  echo "== installing $tool (for the system calls and the instructions of a visit)"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  if ! { $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive \
    $sudo apt-get install -y -q --no-install-recommends $tool; } >&2; then
    echo "   $tool could not be installed: its rows are skipped"
  fi
done

# Release, as a board installs it; whatever the tree holds is what is measured.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLOT_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target door_bench player_file_bench \
  league_bench league_board_bench >/dev/null

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
start=$SECONDS
status=0
groups=()
league=0
for group in "$@"; do
  # The league's round trip is door_bench's (it plays a visit); its other
  # rows are league_board_bench's and league_bench's.
  if [[ $group == league ]]; then league=1; fi
  groups+=("$group")
done
if [[ $# -eq 0 || ${#groups[@]} -gt 0 ]]; then
  build-bench/door_bench "${groups[@]}" >>"$rows" || status=$?
fi
if [[ $# -eq 0 ]]; then
  build-bench/player_file_bench >>"$rows" || status=$?
fi
if [[ $# -eq 0 || $league -eq 1 ]]; then
  build-bench/league_board_bench >>"$rows" || status=$?
  build-bench/league_bench >>"$rows" || status=$?
fi

echo
awk -F'\t' '
  { for (i = 1; i <= 5; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
  END {
    split("figure|Vexlot|floor|target|", head, "|")
    for (i = 1; i <= 5; ++i) if (length(head[i]) > width[i]) width[i] = length(head[i])
    for (r = 0; r <= NR; ++r) {
      line = ""
      for (i = 1; i <= 5; ++i) line = line sprintf("%-*s  ", width[i], r ? cell[r, i] : head[i])
      sub(/ +$/, "", line)
      print line
    }
  }' "$rows"
echo "(measured in $((SECONDS - start)) s; the floors are bench/floors/)"
exit "$status"
