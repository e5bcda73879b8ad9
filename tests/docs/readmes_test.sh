#!/bin/sh
# readmes_test.sh SOURCE: README.ru.md is the whole README in Russian, kept
# in step: as many sections, in the same order, and each section naming
# the same commands, options, variables, scripts, pictures and links as
# its English one.
set -eu
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# FILE PREFIX: section n of FILE (0: before the first "## " heading) into
# PREFIX.n.
split() { awk -v p="$2" 'BEGIN { n = 0 } /^## / { n++ } { print > (p "." n) }' "$1"; }
split "$src/README.md" "$work/en"
split "$src/README.ru.md" "$work/ru"
count() { ls "$work/$1".* | wc -l; }
if [ "$(count en)" -ne "$(count ru)" ]; then
  echo "FAIL: README.md has $(count en) sections, README.ru.md $(count ru)"
  exit 1
fi

# What a text names, one a line: the make targets, the data tool's commands,
# the options of runa and man, the scripts, the variables set or read, the
# log, and the targets of links and pictures (less the two READMEs' links
# to each other); a command may wrap onto the next line.
names() {
  tr '\n' ' ' <"$1" | grep -oE 'make [a-z][a-z-]*|runadata [a-z]+|runa --[a-z]+|man -L [a-z]+|scripts/[A-Za-z0-9_.-]+|[A-Z][A-Z_]{2,}=|\$[A-Z][A-Z_]+|runa-!!!\.err|\]\([^)]*\)' \
    | grep -vxE '\]\(README(\.ru)?\.md\)' | sort -u || true
}

failures=0
n=0
while [ -f "$work/en.$n" ]; do
  names "$work/en.$n" >"$work/names-en"
  names "$work/ru.$n" >"$work/names-ru"
  if ! cmp -s "$work/names-en" "$work/names-ru"; then
    heading() { sed -n '1s/^## //p' "$1"; }
    echo "FAIL: section $n («$(heading "$work/en.$n")» / «$(heading "$work/ru.$n")») differs:"
    comm -23 "$work/names-en" "$work/names-ru" | sed 's/^/  only in README.md:    /'
    comm -13 "$work/names-en" "$work/names-ru" | sed 's/^/  only in README.ru.md: /'
    failures=$((failures + 1))
  fi
  n=$((n + 1))
done
if [ "$failures" -ne 0 ]; then
  echo "$failures of $n sections differ"
  exit 1
fi
echo "README.md and README.ru.md: $n sections in step"
