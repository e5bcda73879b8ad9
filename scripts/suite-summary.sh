#!/bin/sh
# The end of `make test`: suite-summary.sh FOLDER prints each stage's time
# (from the notes scripts/stage.sh left in FOLDER), the whole run's, and
# one line with the tests passed and failed in all stages.
folder=$1
echo
echo "stage              began   took   (seconds from the first stage's start)"
cat "$folder"/*.time 2>/dev/null | sort -k2 -n | awk '
  NR == 1 { start = $2 }
  { printf "%-18s %5.0f  %5.0f   %s\n", $1, $2 - start, $3 - $2, ($4 == 0 ? "ok" : "FAILED") }
  $3 > last { last = $3 }
  END { if (NR > 0) printf "%-18s        %5.0f\n", "all", last - start }'

passed=0
failed=0
add() { passed=$((passed + $1)); failed=$((failed + $2)); }
for log in "$folder"/native-tests.log "$folder"/asan-tests.log; do
  [ -f "$log" ] || continue
  # "100% tests passed, 0 tests failed out of 355"
  counts=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$log" | tail -n 1)
  if [ -n "$counts" ]; then
    set -- $counts
    add $(($2 - $1)) "$1"
  else
    add 0 1
  fi
done
if [ -f "$folder/fuzz-run.log" ]; then
  add "$(grep -c '^fuzz .*no fault$' "$folder/fuzz-run.log")" "$(grep -c '^fuzz .*FAULT' "$folder/fuzz-run.log")"
fi
if [ -f "$folder/web-tests.log" ]; then
  web_pass=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$folder/web-tests.log")
  web_fail=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$folder/web-tests.log")
  add "${web_pass:-0}" "${web_fail:-1}"
fi
if [ -f "$folder/package-test.log" ]; then
  package_pass=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' "$folder/package-test.log")
  package_fail=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below:$/\1/p' "$folder/package-test.log")
  [ -n "$package_pass$package_fail" ] || package_fail=1  # lintian refused the package, or it was not built
  add "${package_pass:-0}" "${package_fail:-0}"
fi
# A stage that failed without a test to count (a build) counts as one failure.
for note in "$folder"/*.time; do
  [ -f "$note" ] || continue
  set -- $(cat "$note")
  case $1 in native-tests|asan-tests|fuzz-run|web-tests|package-test) continue ;; esac
  [ "$4" -eq 0 ] || failed=$((failed + 1))
done
echo
echo "suite: $passed passed, $failed failed"
