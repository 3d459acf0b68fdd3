#!/usr/bin/env bash
# Builds and runs every test of Vexlot on a fresh Debian machine:
#   1. installs the Debian packages the build and the tests need, if missing;
#   2. builds and runs the unit, visit and process tests;
#   3. builds and runs them again under AddressSanitizer and UBSan;
#   4. builds the libFuzzer targets with clang and runs each for a few seconds.
# FUZZ_SECONDS sets the time per fuzz target (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."

# tidy checks the scores page, chromium and ansilove render it against the
# bulletin, zlib reads their pictures; lintian and man-db check the package.
# The league needs libsodium (its signatures, linked into the program) and
# binkd (its process tests carry packets between boards with the real one).
packages=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
          libgtest-dev libgmock-dev libvterm-dev zlib1g-dev
          tidy chromium ansilove lintian man-db
          libsodium-dev binkd)
source scripts/install_packages.sh
install_missing_packages "${packages[@]}"

jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

echo "== build and test"
cmake -S . -B build -G Ninja -DVEXLOT_TESTS=ON -DVEXLOT_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300 | tee -a "$log"

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
# Warnings are errors in the plain and the fuzz builds; GCC 12 at -O0 with the
# sanitizers warns -Wmaybe-uninitialized inside std::regex, a false positive.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXLOT_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 | tee -a "$log"

echo "== fuzz"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVEXLOT_FUZZ=ON -DVEXLOT_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$jobs"
fuzzed=0
for target in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds=()
  [[ -d tests/fuzz/corpus/$name ]] && seeds=("tests/fuzz/corpus/$name")
  echo "-- $name"
  # New inputs go to a scratch folder; the seed corpus in the tree is only read.
  "$target" -max_total_time="${FUZZ_SECONDS:-5}" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ "$work" "${seeds[@]}" 2>&1 | grep -E '^(stat::number_of_executed_units|==|SUMMARY)' || true
  status=${PIPESTATUS[0]}
  rm -rf "$work"
  if [[ $status -ne 0 ]]; then
    echo "fuzz target $name failed (exit $status); see build-fuzz/crash-*"
    exit 1
  fi
  fuzzed=$((fuzzed + 1))
done

# One closing line for all of it.
total=$(awk '/tests passed, .* tests failed out of/ {n += $NF} END {print n + 0}' "$log")
echo "tests: $((total + fuzzed)) passed, 0 failed"
