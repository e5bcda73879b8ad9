#!/bin/sh
# launcher_test.sh CMAKE BUILD BINDIR DATADIR: installs BUILD into a
# temporary prefix, moves the installed tree, and starts the `runa` command
# through a link to it. BINDIR and DATADIR are the layout BUILD installs by.
# Without a terminal the program itself answers "needs a terminal" (status
# 1); a launcher that cannot find it fails with the shell's 126 or 127.
set -eu
cmake=$1
build=$2
bindir=$3
datadir=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/moved"
mkdir -p "$work/links" "$work/home" "$work/elsewhere"
ln -s "$work/moved/$bindir/runa" "$work/links/runa"

# run DIR [ARG...]: the command started in DIR, its status and its output
# kept.
run() {
  status=0
  dir=$1
  shift
  (cd "$dir" && HOME="$work/home" XDG_DATA_HOME= "$work/links/runa" "$@" </dev/null >"$work/stdout" 2>"$work/stderr") \
    || status=$?
}

# Started where no data files are: the texts of the installed tree are
# linked into the user's folder and the program starts there.
run "$work/elsewhere"
[ "$status" -eq 1 ] || fail "status $status in a folder without data files (want 1)"
grep -q "needs a terminal" "$work/stderr" || fail "the program did not answer: $(cat "$work/stderr")"
home="$work/home/.local/share/runa"
for f in runabaza.dat runalect.dat runahelp.dat; do
  if [ ! -L "$home/$f" ]; then
    fail "$f is not linked into the user's folder"
  elif [ "$(readlink "$home/$f")" != "$work/moved/$datadir/runa/$f" ]; then
    fail "$f links to $(readlink "$home/$f"), not to the moved tree"
  elif ! cmp -s "$home/$f" "$build/run/$f"; then
    fail "$f is not the built data file"
  fi
done

# A file of the user's own is kept, not replaced by a link.
rm -f "$home/runahelp.dat"
echo "the user's own" >"$home/runahelp.dat"
run "$work/elsewhere"
[ "$status" -eq 1 ] || fail "status $status with a file of the user's own (want 1)"
[ ! -L "$home/runahelp.dat" ] && grep -q "the user's own" "$home/runahelp.dat" \
  || fail "the user's own runahelp.dat was replaced"

# Started where the three data files are: the program starts there and the
# user's folder is not touched.
rm -rf "$work/home/.local"
mkdir "$work/data"
cp "$build/run/runabaza.dat" "$build/run/runalect.dat" "$build/run/runahelp.dat" "$work/data/"
run "$work/data"
[ "$status" -eq 1 ] || fail "status $status in a folder with the data files (want 1)"
grep -q "needs a terminal" "$work/stderr" || fail "the program did not answer: $(cat "$work/stderr")"
[ ! -e "$work/home/.local" ] || fail "the user's folder was made although the data files were here"

# The host's own options go through to it, in the folder the texts are in:
# a search of the installed texts, and a place to open (the program then
# needs its terminal as before).
rm -rf "$work/home/.local"
run "$work/elsewhere" --find крови
[ "$status" -eq 0 ] || fail "--find крови: status $status (want 0): $(cat "$work/stderr")"
grep -q '^[0-9]*:[0-9]*  ' "$work/stdout" || fail "--find крови printed no place: $(head -c 300 "$work/stdout")"
run "$work/elsewhere" --find=кровищи
[ "$status" -eq 1 ] || fail "--find of a word the texts lack: status $status (want 1)"
[ ! -s "$work/stdout" ] || fail "--find of a word the texts lack printed $(head -c 300 "$work/stdout")"
run "$work/data" --open 3:2
[ "$status" -eq 1 ] && grep -q "needs a terminal" "$work/stderr" \
  || fail "--open 3:2 without a terminal: status $status, $(cat "$work/stderr")"
run "$work/data" --open 16
[ "$status" -eq 2 ] && grep -q "not a place" "$work/stderr" || fail "--open 16: status $status, $(cat "$work/stderr")"
run "$work/data" --frob
[ "$status" -eq 2 ] && grep -q "unrecognized option '--frob'" "$work/stderr" \
  || fail "--frob: status $status, $(cat "$work/stderr")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "the launcher: every check passed"
