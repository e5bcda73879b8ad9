#!/bin/sh
# Photographs the opening picture as a real sixel terminal shows it: xterm
# as a VT340 on a virtual X display, the program drawing the picture to its
# end, the display saved as a PNG.
#
#   scripts/intro-sixel-screenshot.sh [OUTPUT.png]   (default docs/intro-sixel.png)
#
# BUILD names the build directory (default build); the program is built
# there first when it is missing. xterm, Xvfb, ImageMagick and the X fixed
# fonts are installed from Debian's archive when they are missing (they are
# not needed to build or test the program).
set -eu
cd "$(dirname "$0")/.."
. scripts/virtual-display.sh
OUT=${1:-docs/intro-sixel.png}

need_packages xterm xvfb imagemagick xfonts-base
built_runa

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

start_display "${WIDTH}x${HEIGHT}"

xterm -ti vt340 -fn "$FONT" -geometry 80x25+0+0 -bw 0 -xrm 'XTerm*internalBorder: 0' \
  -bg black -fg grey -e sh -c "cd '$RUNDIR' && exec '$RUNA'" &
term=$!

# The picture draws itself in about nine seconds, then waits for a key.
sleep 11
kill -0 "$term" 2>/dev/null || { echo "xterm ended before the picture was drawn" >&2; exit 1; }
mkdir -p "$(dirname "$OUT")"
import -window root "$OUT"
echo "$OUT"
