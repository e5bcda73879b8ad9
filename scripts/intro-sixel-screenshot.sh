#!/bin/sh
# Photographs the opening picture as a real sixel terminal shows it: xterm
# as a VT340 on a virtual X display, the program drawing the picture to its
# end, the display saved as a PNG.
#
#   scripts/intro-sixel-screenshot.sh [OUTPUT.png]   (default docs/intro-sixel.png)
#
# BUILD names the build directory (default build); the program is built
# there first when it is missing. xterm, Xvfb and ImageMagick are installed
# from Debian's archive when they are missing (they are not needed to build
# or test the program).
set -eu
cd "$(dirname "$0")/.."
OUT=${1:-docs/intro-sixel.png}
BUILD=${BUILD:-build}

need=""
command -v xterm >/dev/null 2>&1 || need="$need xterm"
command -v Xvfb >/dev/null 2>&1 || need="$need xvfb"
command -v import >/dev/null 2>&1 || need="$need imagemagick"
[ -d /usr/share/fonts/X11/misc ] || need="$need xfonts-base"
if [ -n "$need" ]; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO=sudo; fi
  $SUDO apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $need
fi

if [ ! -x "$BUILD/runa" ] || [ ! -f "$BUILD/run/runabaza.dat" ]; then
  [ -f "$BUILD/CMakeCache.txt" ] || cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$BUILD" --target runa datafiles -j "$(nproc 2>/dev/null || echo 2)"
fi
RUNA=$(cd "$BUILD" && pwd)/runa
RUNDIR=$(cd "$BUILD/run" && pwd)

# 80 x 25 cells of the 10 x 20 fixed font, without borders: the display is
# exactly the terminal.
WIDTH=800
HEIGHT=500
FONT='-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1'

work=$(mktemp -d)
xvfb=""
term=""
cleanup() {
  [ -n "$term" ] && kill "$term" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 "${WIDTH}x${HEIGHT}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; exit 1; }
DISPLAY=:$(cat "$work/display")
export DISPLAY

xterm -ti vt340 -fn "$FONT" -geometry 80x25+0+0 -bw 0 -xrm 'XTerm*internalBorder: 0' \
  -bg black -fg grey -e sh -c "cd '$RUNDIR' && exec '$RUNA'" &
term=$!

# The picture draws itself in about nine seconds, then waits for a key.
sleep 11
kill -0 "$term" 2>/dev/null || { echo "xterm ended before the picture was drawn" >&2; exit 1; }
mkdir -p "$(dirname "$OUT")"
import -window root "$OUT"
echo "$OUT"
