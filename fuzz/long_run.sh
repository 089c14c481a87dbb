#!/usr/bin/env bash
# One piece of a long fuzzing run: builds the targets with clang and
# libFuzzer in build-fuzz, runs TARGET from its corpus in the tree for at
# most RUNS inputs or SECONDS seconds, whichever ends first, then merges what
# it found into the corpus in the tree (-merge=1, so the corpus stays
# minimal) and prints the inputs run and the time taken. The next piece
# starts where this one ended.
#
#   fuzz/long_run.sh TARGET RUNS SECONDS     e.g. fuzz/long_run.sh format_fuzz 100000000 7200
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1
runs=$2
seconds=$3
build=build-fuzz

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREFORMAT_FUZZ=ON >/dev/null
cmake --build "$build" -j2 --target "$target" >/dev/null
corpus=fuzz/corpus/$target
work=$build/long-run/$target
mkdir -p "$corpus" "$work"
max_len=512
[ "$target" = run_fuzz ] && max_len=4096
start=$(date +%s)
"$build/fuzz/$target" -runs="$runs" -max_total_time="$seconds" -max_len="$max_len" \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/long-run/$target-" "$work" "$corpus" 2>&1 |
  tee "$build/long-run/$target.log" | grep -E '^#[0-9]+ +DONE|stat::number_of_executed_units|ERROR' || true
end=$(date +%s)
if grep -q 'ERROR\|deadly signal' "$build/long-run/$target.log"; then
  echo "$target: a failure; the input is under $build/long-run/" >&2
  exit 1
fi
# The corpus in the tree keeps only the inputs that add coverage.
merged=$build/long-run/$target-merged
rm -rf "$merged"
mkdir -p "$merged"
"$build/fuzz/$target" -merge=1 -max_len="$max_len" "$merged" "$corpus" "$work" >/dev/null 2>&1
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$merged"/* "$corpus"/
echo "$target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/long-run/$target.log" | grep -o '[0-9]*$') inputs in $((end - start)) s; corpus $(ls "$corpus" | wc -l) files"
