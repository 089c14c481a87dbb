#!/bin/sh
# Runs a program under a capped address space, from one that lets it start
# to one just too small for its tables, both with a file on the command line
# and through the dialogue. No run may abort: each ends with a report or a
# file's line on the error stream and status 255, and the input stays as it
# was.
#
#   capped_memory.sh PROGRAM EXAMPLE SCRATCH
set -u
program=$1
example=$2
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$example" "$scratch/site1.dat"
cd "$scratch" || exit 1
failures=0
for kb in 8000 12000 16000 24000 32000 40000 45000; do
  for way in file dialogue; do
    rm -f site1_* errors
    if [ "$way" = file ]; then
      (ulimit -v "$kb" && exec "$program" site1.dat) </dev/null >/dev/null 2>errors
    else
      printf 'site1.dat\nf\nf\n\n' >answers
      (ulimit -v "$kb" && exec "$program") <answers >/dev/null 2>errors
    fi
    status=$?
    if [ "$status" -ne 255 ] || [ ! -s errors ] ||
      grep -q terminate errors || ! cmp -s "$example" site1.dat; then
      echo "capped at $kb KB ($way): status $status, errors:" >&2
      cat errors >&2
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ]
