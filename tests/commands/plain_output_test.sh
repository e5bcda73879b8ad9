#!/bin/sh
# plain_output_test.sh SOURCE BUILD: `make build-run` with BUILD as its tree
# prints what it does and nothing of make's own bookkeeping.
set -eu
source=$1
build=$2
# As a user types it in the project's folder, not inside a make of ours.
out=$(cd "$source" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make BUILD="$build" JOBS=2 build-run 2>&1 </dev/null) || {
  echo "FAIL: make build-run failed:"
  echo "$out"
  exit 1
}
noise=$(echo "$out" | grep -E "(Entering|Leaving) directory" || true)
if [ -n "$noise" ]; then
  echo "FAIL: directory lines in the output:"
  echo "$noise"
  exit 1
fi
echo "$out" | grep -q "Built target runa" || { echo "FAIL: nothing built?"; echo "$out"; exit 1; }
echo "make build-run: plain output"
