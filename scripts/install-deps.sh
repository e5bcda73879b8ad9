#!/bin/sh
# Installs the Debian packages that building, running and testing need,
# only those that are missing.
set -eu
PACKAGES="cmake make g++ pkg-config libncurses-dev libgtest-dev libgmock-dev \
libvterm-dev console-setup-linux zlib1g-dev libsixel-dev \
clang libclang-rt-14-dev ncurses-term"
[ $# -gt 0 ] && PACKAGES="$PACKAGES $*"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
    || missing="$missing $p"
done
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
