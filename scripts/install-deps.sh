#!/bin/sh
# Installs the Debian packages that one set of work needs, only those that
# are missing: install-deps.sh run (building and running the program),
# install-deps.sh web (building the web page too) or install-deps.sh test
# (everything: also the tests, the benchmarks and the fuzz programs). Any
# further arguments are more packages to install.
set -eu
set_name=${1:-test}
[ $# -gt 0 ] && shift

RUN_PACKAGES="cmake make g++ pkg-config libncurses-dev zlib1g-dev console-setup-linux"
# ccache: the compiler cache every build tree of the tests compiles through;
# ncurses-term: the terminal types the end-to-end tests run the program in;
# less and most: the pagers the benchmark measures the program beside; tmux
# and screen: two of the ways the benchmark sends keys through to see how a
# key's sequence arrives (the third, ssh, is measured where openssh-server
# is installed: installing it starts a server on a machine with systemd, so
# it is left to the user); debhelper,
# dpkg-dev, lintian and the validators of the desktop entry and the
# AppStream record: the Debian package and its checks; locales: the
# definitions a test makes a KOI8-R locale from, for `runa --find` in a
# terminal of that encoding.
TEST_PACKAGES="ccache libgtest-dev libvterm-dev libsixel-dev ncurses-term clang less most tmux screen
  debhelper dpkg-dev lintian appstream desktop-file-utils locales"
# The web page's compiler, node.js (which it runs on), the bundler of its
# scripts and the packer of its files; for its tests the
# three browser engines they run in (Chromium; Firefox ESR; WebKitGTK's
# MiniBrowser driven by WebKitWebDriver on a virtual X display), a
# monospaced font that has the box lines, and python3, whose http.server is
# the plain static server the page is tried on.
WEB_PACKAGES="emscripten nodejs esbuild zopfli"
WEB_TEST_PACKAGES="chromium firefox-esr webkit2gtk-driver xvfb fonts-dejavu-core python3"
case $set_name in
  run) PACKAGES="$RUN_PACKAGES" ;;
  web) PACKAGES="$RUN_PACKAGES $WEB_PACKAGES" ;;
  test) PACKAGES="$RUN_PACKAGES $TEST_PACKAGES $WEB_PACKAGES $WEB_TEST_PACKAGES" ;;
  *) echo "usage: install-deps.sh [run|web|test] [package...]" >&2; exit 2 ;;
esac
PACKAGES="$PACKAGES $*"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
    || missing="$missing $p"
done

# libFuzzer's runtime comes with clang's version: asked of the clang that is
# installed, or, with clang still to come, the runtime of Debian's default
# clang, which is the one the package clang brings.
fuzzer_runtime_found() {
  for name in libclang_rt.fuzzer.a "libclang_rt.fuzzer-$(uname -m).a"; do
    file=$(clang -print-file-name="$name" 2>/dev/null) || continue
    case $file in /*) [ -f "$file" ] && return 0 ;; esac
  done
  return 1
}
if [ "$set_name" = test ]; then
  if ! command -v clang >/dev/null 2>&1; then
    missing="$missing libclang-rt-dev"
  elif ! fuzzer_runtime_found; then
    missing="$missing libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
  fi
fi
# npm installs the browser tests' driver: Debian's, where node.js came
# without one of its own.
if [ "$set_name" = test ] && ! command -v npm >/dev/null 2>&1; then
  missing="$missing npm"
fi
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
else
  echo "Please install the missing packages first:"
  echo "  apt-get install$missing"
  exit 1
fi
