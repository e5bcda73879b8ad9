#!/bin/sh
# Runs every fuzz target at once for a bounded time: run.sh BUILD SECONDS.
# Each target starts from its kept cases in tests/fuzz/corpus/<target>/ and
# grows a working corpus under BUILD/fuzz-corpus/<target>/ (kept between
# runs, never in the source tree). An input that breaks a target is saved
# as BUILD/fuzz-crashes/<target>-crash-...; copy it into the kept cases
# once the fault is fixed.
set -eu
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)

max_len() {
  case $1 in
    topic) echo 2048 ;;
    keys) echo 512 ;;
  esac
}

pids=""
for target in topic keys; do
  mkdir -p "$build/fuzz-corpus/$target" "$build/fuzz-crashes"
  "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$(max_len $target)" \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$target-" \
    "$build/fuzz-corpus/$target" "$here/corpus/$target" >"$build/fuzz-$target.log" 2>&1 &
  pids="$pids $target:$!"
done

status=0
for entry in $pids; do
  target=${entry%%:*}
  pid=${entry#*:}
  if wait "$pid"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$target.log")
    echo "fuzz $target: ${runs:-?} inputs in ${seconds} s, no fault"
  else
    status=1
    echo "fuzz $target: FAULT (log: $build/fuzz-$target.log)"
    tail -n 40 "$build/fuzz-$target.log"
  fi
done
exit $status
