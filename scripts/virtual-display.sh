# shellcheck shell=sh disable=SC2034,SC2154  # sets and reads the sourcing script's variables
# What the scripts that run the program in a real terminal on a virtual X
# display share. Sourced (.) from the top of the tree after `set -eu`.

# The tools such a script needs besides those that build the program, by
# Debian package name, through the one installer of packages.
need_packages() {
  sh scripts/install-deps.sh run "$@"
}

# The program and its data files, built in BUILD (default build) first when
# they are missing there: sets RUNA (the program) and RUNDIR (the folder of
# its data files).
built_runa() {
  BUILD=${BUILD:-build}
  if [ ! -x "$BUILD/runa" ] || [ ! -f "$BUILD/run/runabaza.dat" ]; then
    [ -f "$BUILD/CMakeCache.txt" ] || cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$BUILD" --target runa datafiles -j "$(nproc 2>/dev/null || echo 2)"
  fi
  RUNA=$(cd "$BUILD" && pwd)/runa
  RUNDIR=$(cd "$BUILD/run" && pwd)
}

# A virtual X display WIDTHxHEIGHT on a free number, which Xvfb picks and
# writes into $work/display: sets and exports DISPLAY, and sets xvfb (its
# process id, for the script's own clean-up).
start_display() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; exit 1; }
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
}
