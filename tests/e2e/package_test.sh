#!/usr/bin/env bash
# The Debian package as a board would get it: built by scripts/package.sh (or
# the .deb given), unpacked into a scratch root, its programs run from there.
#   package_test.sh WORK_DIR [DEB]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:?usage: package_test.sh WORK_DIR [DEB]}
mkdir -p "$work"
work=$(cd "$work" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

deb=${2:-}
if [[ -z $deb ]]; then
  # The package's own Release tree, kept between runs so that a rerun only
  # rebuilds what changed.
  deb=$("$source_dir/scripts/package.sh" "$work/tree" 2>"$work/package.log") ||
    { cat "$work/package.log" >&2; fail "scripts/package.sh failed"; }
fi
[[ -f $deb ]] || fail "no package at '$deb'"

# The control fields a board's package manager shows and sorts by.
while read -r field want; do
  got=$(dpkg-deb -f "$deb" "$field")
  [[ $got == "$want" ]] || fail "$field is '$got', not '$want'"
done <<'FIELDS'
Package vexlot
Version 1.3.0
Section games
Priority optional
FIELDS
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no Maintainer"

root=$work/root
rm -rf "$root"
dpkg-deb -x "$deb" "$root"

# What goes where: Debian's games in /usr/games, their pages in section 6.
while read -r path; do
  [[ -e $root/$path ]] || fail "the package has no /$path"
done <<'PATHS'
usr/games/vexlot
usr/games/vexcfg
usr/share/man/man6/vexlot.6.gz
usr/share/man/man6/vexcfg.6.gz
usr/share/vexlot/intro.ans
usr/share/vexlot/jack.ans
usr/share/vexlot/slot.ans
usr/share/vexlot/odds.ans
usr/share/vexlot/instr.ans
usr/share/doc/vexlot/README.md
usr/share/doc/vexlot/docs/sysop.md
usr/share/doc/vexlot/docs/league.md
usr/share/doc/vexlot/docs/boards/synchronet.md
usr/share/doc/vexlot/docs/boards/serial-line.md
usr/share/doc/vexlot/docs/screenshots/watch.png
usr/share/doc/vexlot/copyright
usr/share/doc/vexlot/changelog.gz
PATHS
# The sysop's guides as installed lead to files and headings installed
# beside them (the README's links to the developers' pages are to the source
# tree).
guides=$(find "$root/usr/share/doc/vexlot/docs" -name '*.md' | sort | paste -sd ';')
cmake -DFILES="$guides" -P "$source_dir/cmake/check_doc_links.cmake" ||
  fail "the installed guides have links that lead nowhere"
for program in vexlot vexcfg; do
  [[ -x $root/usr/games/$program ]] || fail "/usr/games/$program is not executable"
done
# Nothing outside /usr, and no stray programs in bin.
stray=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[[ -z $stray ]] || fail "outside /usr: $stray"
[[ ! -e $root/usr/bin ]] || fail "programs in /usr/bin as well as /usr/games"

# The programs run from the scratch root, in a folder of their own: static,
# they need nothing of the machine's.
run=$work/run
rm -rf "$run"
mkdir -p "$run"
version=$(cd "$run" && "$root/usr/games/vexlot" --version) || fail "vexlot --version failed"
[[ $version =~ ^Vexlot\ 1\.3\ \(build\ .+\)$ ]] || fail "vexlot --version said '$version'"
odds_status=0
odds=$(cd "$run" && "$root/usr/games/vexlot" odds </dev/null 2>"$work/odds.err") || odds_status=$?
((odds_status == 0)) || fail "vexlot odds exited $odds_status: $(cat "$work/odds.err")"
[[ -n $odds ]] || fail "vexlot odds printed nothing"
# A report for the sysop, not the door's start.
[[ ! -e $run/QUOREL.ERR ]] || fail "vexlot odds wrote QUOREL.ERR: $(cat "$run/QUOREL.ERR")"

# The manual pages read as man shows them, with the name lexgrog (mandb's
# whatis) finds.
echo "manual pages:"
for page in "$root"/usr/share/man/man6/*.6.gz; do
  name=$(basename "$page" .6.gz)
  echo "  $name(6)"
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$name.6 has warnings: $warnings"
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "SEE ALSO"; do
    grep -q "^$section\$" <<<"$text" || fail "$name.6 has no $section"
  done
  whatis=$(lexgrog "$page") || fail "lexgrog cannot read $name.6"
  [[ $whatis == *"\"$name - "* ]] || fail "$name.6's NAME line reads $whatis"
done

# lintian's errors are Debian's bar for a package; it is slow, so only when
# it is there (the test command installs it).
if command -v lintian >/dev/null; then
  report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  if grep -q '^E: ' <<<"$report"; then
    fail "lintian: $report"
  fi
  [[ -z $report ]] || echo "lintian: $report"
else
  echo "lintian is not installed: the package's lintian check was left out"
fi
echo "package: $deb"
