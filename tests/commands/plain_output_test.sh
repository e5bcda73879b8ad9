#!/bin/sh
# plain_output_test.sh SOURCE BUILD: `make build-run` with BUILD as its tree
# prints what it does and nothing of make's own bookkeeping; `make run`
# leaves it to RUNA to say how a run ended that was no success, and adds no
# failure of the build's (here RUNA has no terminal: status 1).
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

status=0
out=$(cd "$source" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make BUILD="$build" JOBS=2 run 2>&1 </dev/null) || status=$?
if [ "$status" -ne 0 ] || echo "$out" | grep -q '^make: \*\*\*'; then
  echo "FAIL: make run reported a failure of its own (status $status):"
  echo "$out"
  exit 1
fi
echo "$out" | grep -q "^runa needs a terminal$" || { echo "FAIL: RUNA did not say how it ended:"; echo "$out"; exit 1; }
echo "make build-run and make run: plain output"
