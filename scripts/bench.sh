#!/usr/bin/env bash
# Figures for the door at work (not tests), each beside its floor measured in
# the same run on this machine: the built vexlot on a pseudo-terminal as a
# board runs it and as a sysop plays it, against a raw-mode echo program and
# a one-byte C program; then player.dat's load, sort and save.  Builds a
# Release build in build-bench, installs strace if it is missing (as
# scripts/test.sh installs its packages), and prints the table at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v strace >/dev/null; then
  echo "== installing strace (for the system calls of a visit)"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  if ! { $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive \
    $sudo apt-get install -y -q --no-install-recommends strace; } >&2; then
    echo "   strace could not be installed: its rows are skipped"
  fi
fi

# Release, as a board installs it; whatever the tree holds is what is measured.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLOT_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target door_bench player_file_bench >/dev/null

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
start=$SECONDS
status=0
build-bench/door_bench >>"$rows" || status=$?
build-bench/player_file_bench >>"$rows" || status=$?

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
