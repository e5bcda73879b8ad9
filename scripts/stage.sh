#!/bin/sh
# One stage of `make test`: stage.sh FOLDER NAME COMMAND... runs the
# command with its output in FOLDER/NAME.log, then shows that output under
# a line that names the stage, and notes in FOLDER/NAME.time when it began
# and ended (seconds on the system clock) and how it ended.
#
# stage.sh --lends FOLDER NAME COMMAND...: a stage that runs tests, which
# mostly wait on clocks, lends make its slot while the command runs
# (scripts/jobserver_slot.py); its recipe is marked with + so that it gets
# the job server, which the command itself does not.
lends=no
if [ "$1" = --lends ]; then
  lends=yes
  shift
fi
folder=$1
name=$2
shift 2
here=$(dirname "$0")
began=$(date +%s.%N)
if [ $lends = yes ] && python3 "$here/jobserver_slot.py" lend; then
  # The job server's descriptors (make 4.3) kept from the tests.
  closing=$(printf '%s\n' "$MAKEFLAGS" | sed -n 's/.*--jobserver-auth=\([0-9][0-9]*\),\([0-9][0-9]*\).*/\1<\&- \2>\&-/p')
  eval '"$@" >"$folder/$name.log" 2>&1 '"$closing"
  status=$?
  python3 "$here/jobserver_slot.py" reclaim
else
  "$@" >"$folder/$name.log" 2>&1
  status=$?
fi
ended=$(date +%s.%N)
echo "$name $began $ended $status" >"$folder/$name.time"
verdict=ok
[ $status -eq 0 ] || verdict="FAILED ($status)"
echo "==== $name: $verdict, $(awk -v a="$began" -v b="$ended" 'BEGIN { printf "%.0f", b - a }') s"
cat "$folder/$name.log"
exit $status
