#!/bin/sh
# One stage of `make test`: stage.sh FOLDER NAME COMMAND... runs the
# command with its output in FOLDER/NAME.log, then shows that output under
# a line that names the stage, and notes in FOLDER/NAME.time when it began
# and ended (seconds on the system clock) and how it ended.
folder=$1
name=$2
shift 2
began=$(date +%s.%N)
"$@" >"$folder/$name.log" 2>&1
status=$?
ended=$(date +%s.%N)
echo "$name $began $ended $status" >"$folder/$name.time"
verdict=ok
[ $status -eq 0 ] || verdict="FAILED ($status)"
echo "==== $name: $verdict, $(awk -v a="$began" -v b="$ended" 'BEGIN { printf "%.0f", b - a }') s"
cat "$folder/$name.log"
exit $status
