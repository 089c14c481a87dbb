#!/usr/bin/env bash
# Times whole runs of colreformat against the floor of such a run on the same
# machine: for each workload, the median of ROUNDS runs of each, taken in
# turns, the ratio of the medians, the peak memory of a run and the
# instructions of one run under callgrind (a count that hardly moves with the
# load of the machine).
#
#   bench/run_bench.sh [ROUNDS]    (default 9, at least 9)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-9}
if [ "$rounds" -lt 9 ]; then
  rounds=9
fi

command -v /usr/bin/time >/dev/null || {
  echo "bench: installing time" >&2
  apt-get install -y -qq time >/dev/null
}

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j2 --target colreformat >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -o "$work/floor" bench/floor.cpp
program=$PWD/build-bench/src/reformat/colreformat

# big1.dat: 1000 series of 500 years, first years staggered from 1001 on.
# big2.dat: 200 series of 4800 years, first years staggered from -2800 on.
python3 - "$work" <<'PY'
import random, sys
random.seed(1)
def write(name, series, years, first):
    with open(f"{sys.argv[1]}/{name}", "w") as out:
        for k in range(series):
            ident = f"S{k:07d}"
            year = first + k
            # 999 would end a series early.
            values = [v if v != 999 else 998
                      for v in (random.randint(0, 99999) for _ in range(years))]
            values.append(999)
            line_year = year
            take = 10 - ((year % 10) + 10) % 10
            i = 0
            while i < len(values):
                fields = values[i:i + take]
                out.write(f"{ident:8s}{line_year:4d}" +
                          "".join(f"{v:6d}" for v in fields) + "\n")
                i += take
                line_year += take
                take = 10
write("big1.dat", 1000, 500, 1001)
write("big2.dat", 200, 4800, -2800)
PY

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Seconds of one run of a command started directly by this shell, in $work,
# with the standard input given. Called as $(seconds_of ...), so the change
# of folder stays in that subshell.
seconds_of() {
  local input=$1
  shift
  rm -f "$work"/*_bar
  cd "$work"
  local TIMEFORMAT=%R
  { time "$@" <"$input" >/dev/null 2>&1; } 2>"$work/seconds"
  cat "$work/seconds"
}

peak_kb() {
  rm -f "$work"/*_bar
  (cd "$work" && /usr/bin/time -v "$program" <answers 2>&1 >/dev/null) |
    awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}'
}

instructions() {
  rm -f "$work"/*_bar
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    "$program" <answers 2>&1 >/dev/null) |
    awk '/Collected/ {print $NF}'
}

printf '%-18s %9s %9s %6s %8s %14s\n' workload run floor ratio "peak MiB" instructions
for input in big1.dat big2.dat; do
  for kind in plain plotting; do
    if [ "$kind" = plain ]; then answers="$input\nf\nf\n"; else answers="$input\nf\nt\n1\n"; fi
    printf "$answers" >"$work/answers"
    (seconds_of "$work/answers" "$program") >/dev/null
    # The floor writes as many bytes as the run's output files hold.
    bytes=$(cat "$work/${input%%.*}"_col $([ "$kind" = plain ] || echo "$work/${input%%.*}"_bar) | wc -c)
    runs=()
    floors=()
    for _ in $(seq "$rounds"); do
      runs+=("$(seconds_of "$work/answers" "$program")")
      floors+=("$(seconds_of /dev/null "$work/floor" "$input" floor.out "$bytes")")
    done
    t_run=$(printf '%s\n' "${runs[@]}" | median)
    t_floor=$(printf '%s\n' "${floors[@]}" | median)
    kb=$(peak_kb)
    count=$(command -v valgrind >/dev/null && instructions || echo n/a)
    printf '%-18s %9.3f %9.3f %6.2f %8.1f %14s\n' "${input%%.*} $kind" "$t_run" "$t_floor" \
      "$(echo "$t_run / $t_floor" | bc -l)" "$(echo "$kb / 1024" | bc -l)" "$count"
  done
done

# The run over files: 200 files shaped like the archive's (30 to 100 series
# of 300 to 500 years, values of 50 to 400 hundredths with a few zeros) in
# one command, per file, against one run of one such file.
python3 - "$work" <<'PY'
import os, random, sys
random.seed(2)
folder = f"{sys.argv[1]}/batch"
os.makedirs(folder, exist_ok=True)
for f in range(200):
    with open(f"{folder}/f{f:03d}.rwl", "w") as out:
        for k in range(random.randint(30, 100)):
            ident = f"F{f:03d}{k:03d}"
            first = random.randint(1400, 1700)
            values = [0 if random.random() < 0.002 else random.randint(50, 400)
                      for _ in range(random.randint(300, 500))]
            values.append(999)
            line_year, take, i = first, 10 - first % 10, 0
            while i < len(values):
                fields = values[i:i + take]
                out.write(f"{ident:8s}{line_year:4d}" +
                          "".join(f"{v:6d}" for v in fields) + "\n")
                i += take
                line_year += take
                take = 10
PY
batch_runs=()
single_runs=()
for _ in $(seq "$rounds"); do
  batch_runs+=("$(seconds_of /dev/null "$program" "$work"/batch/*.rwl)")
  single_runs+=("$(seconds_of /dev/null "$program" "$work/batch/f000.rwl")")
done
t_batch=$(printf '%s\n' "${batch_runs[@]}" | median)
t_single=$(printf '%s\n' "${single_runs[@]}" | median)
printf '%-18s %9.4f per file (%d files in %.3f s); one such file alone %.4f\n' \
  "batch of 200" "$(echo "$t_batch / 200" | bc -l)" 200 "$t_batch" "$t_single"
