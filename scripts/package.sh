#!/usr/bin/env bash
# Builds the Debian package of Vexlot: a Release tree in build-package (or the
# folder given), laid out as Debian wants it, packed with cpack -G DEB.
# Prints the path of the .deb on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-build-package}
# The packed programs are the ones a board runs: no tests, warnings as errors.
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLOT_TESTS=OFF \
  -DVEXLOT_WERROR=ON -DVEXLOT_DEBIAN_LAYOUT=ON -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$tree" -j "$(nproc)" >&2
# cpack leaves the .deb in the tree and reports it as "package: <path> generated."
report=$(cd "$tree" && cpack -G DEB)
echo "$report" >&2
deb=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$report" | tail -n 1)
[[ -f $deb ]] || { echo "package.sh: cpack made no .deb" >&2; exit 1; }
echo "$deb"
