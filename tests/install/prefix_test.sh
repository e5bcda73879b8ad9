#!/bin/sh
# prefix_test.sh CMAKE SOURCE BUILD MANDIR DATADIR: installs BUILD under a
# prefix given only at install time, as `make install PREFIX=...` does; the
# manual pages must name the texts there. Then takes it away again as `make
# uninstall PREFIX=...` does: every installed file goes, a file of the
# user's own in the texts' folder stays (and with it that folder), and
# installing twice under two prefixes takes away from the one asked for.
set -eu
cmake=$1
source=$2
build=$3
mandir=$4
datadir=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

first="$work/first prefix"
second="$work/second"
"$cmake" --install "$build" --prefix "$first" >/dev/null
"$cmake" --install "$build" --prefix "$second" >/dev/null

for page in man1/runa.1 ru/man1/runa.1 man1/runadata.1 ru/man1/runadata.1; do
  file="$first/$mandir/$page"
  if [ ! -f "$file" ]; then
    fail "no $page"
    continue
  fi
  grep -qF "$first/$datadir/runa" "$file" || fail "$page does not name $first/$datadir/runa"
  grep -q "@RUNA" "$file" && fail "$page has a placeholder left: $(grep -m1 '@RUNA' "$file")"
  # No other folder of texts: not the configured prefix's, not the other
  # install's.
  others=$(grep -oE "(^| )/[^ ]*/$datadir/runa" "$file" | grep -vF "$first/$datadir/runa" || true)
  [ -z "$others" ] || fail "$page names $others"
done
grep -qF "$second/$datadir/runa" "$second/$mandir/man1/runa.1" || fail "the second install's page names another folder"

installed=$(cd "$first" && find . ! -type d | sort)
echo "the user's own log" >"$first/$datadir/runa/runa-!!!.err"
"$cmake" "-DRUNA_BUILD=$build" "-DRUNA_PREFIX=$first" -P "$source/cmake/uninstall.cmake" >"$work/out" \
  || fail "uninstall failed: $(cat "$work/out")"
left=$(cd "$first" && find . ! -type d | sort)
[ "$left" = "./$datadir/runa/runa-!!!.err" ] || fail "left after uninstall: $left"
[ -n "$installed" ] || fail "the install put nothing there"
grep -q "removed $(echo "$installed" | wc -l) of" "$work/out" || fail "uninstall said: $(cat "$work/out")"
[ -d "$first/$datadir/runa" ] || fail "the texts' folder went with the user's file in it"

# Without the user's file, RUNA's own folders go too.
"$cmake" --install "$build" --prefix "$first" >/dev/null
rm "$first/$datadir/runa/runa-!!!.err"
"$cmake" "-DRUNA_BUILD=$build" "-DRUNA_PREFIX=$first" -P "$source/cmake/uninstall.cmake" >/dev/null
for d in "$first/$datadir/runa" "$first/libexec/runa"; do
  [ ! -e "$d" ] || fail "$d is still there"
done
[ -z "$(cd "$first" && find . ! -type d)" ] || fail "files left: $(cd "$first" && find . ! -type d)"

# The other install is untouched.
left=$(cd "$second" && find . ! -type d | sort)
[ "$left" = "$installed" ] || fail "the second install lost files"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "install under a prefix and uninstall: every check passed"
