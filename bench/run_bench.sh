#!/usr/bin/env bash
# Times whole runs of colreformat against the floor of such a run on the same
# machine: for each workload, the median of ROUNDS runs of each, taken in
# turns, the ratio of the medians, the peak memory of a run and the
# instructions of one run under callgrind (a count that hardly moves with the
# load of the machine).
#
#   bench/run_bench.sh [ROUNDS]    (default 9, at least 9)
#   bench/run_bench.sh --quick     one round and no callgrind: a check that
#                                  every workload runs, not a measurement
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
if [ "${1:-}" = --quick ]; then
  quick=true
  rounds=1
else
  rounds=${1:-9}
  if [ "$rounds" -lt 9 ]; then
    rounds=9
  fi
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

# The values each big file holds: the cells its floor fills.
declare -A values=([big1.dat]=$((1000 * 500)) [big2.dat]=$((200 * 4800)))

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Seconds of one of REPEATS runs in a row of a command started directly by
# this shell, in $work, with the standard input given: a run of a few
# milliseconds is timed as many runs together. Called as $(...), so the
# change of folder stays in that subshell.
repeated_seconds_of() {
  local repeats=$1 input=$2
  shift 2
  rm -f "$work"/*_bar
  cd "$work"
  local TIMEFORMAT=%R
  { time for ((i = 0; i < repeats; ++i)); do "$@" <"$input" >/dev/null 2>&1; done; } \
    2>"$work/seconds"
  echo "$(cat "$work/seconds") / $repeats" | bc -l
}

seconds_of() { repeated_seconds_of 1 "$@"; }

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
    # The floor writes as many bytes as the run's output files hold, and
    # fills as many cells as the file has values.
    bytes=$(cat "$work/${input%%.*}"_col $([ "$kind" = plain ] || echo "$work/${input%%.*}"_bar) | wc -c)
    cells=${values[$input]}
    runs=()
    floors=()
    for _ in $(seq "$rounds"); do
      runs+=("$(seconds_of "$work/answers" "$program")")
      floors+=("$(seconds_of /dev/null "$work/floor" "$input" floor.out "$bytes" "$cells")")
    done
    t_run=$(printf '%s\n' "${runs[@]}" | median)
    t_floor=$(printf '%s\n' "${floors[@]}" | median)
    kb=$(peak_kb)
    count=n/a
    if ! $quick && command -v valgrind >/dev/null; then
      count=$(instructions)
    fi
    printf '%-18s %9.3f %9.3f %6.2f %8.1f %14s\n' "${input%%.*} $kind" "$t_run" "$t_floor" \
      "$(echo "$t_run / $t_floor" | bc -l)" "$(echo "$kb / 1024" | bc -l)" "$count"
  done
done

# Files shaped like the archive's: 30 to 100 series of 300 to 500 years,
# values of 50 to 400 hundredths with a few zeros, years that fit the
# four-column field; one such file with LF and with CR LF line ends, 200 of
# them for a run over files, and big1.dat with CR LF.
python3 - "$work" <<'PY'
import os, random, sys
work = sys.argv[1]
def archive_file(name, rng, line_end="\n"):
    with open(name, "w", newline="") as out:
        for k in range(rng.randint(30, 100)):
            ident = f"A{k:03d}{rng.randint(0, 999):03d}"
            first = rng.randint(1400, 1700)
            values = [0 if rng.random() < 0.002 else rng.randint(50, 400)
                      for _ in range(rng.randint(300, 500))]
            values.append(999)
            line_year, take, i = first, 10 - first % 10, 0
            while i < len(values):
                fields = values[i:i + take]
                out.write(f"{ident:8s}{line_year:4d}" +
                          "".join(f"{v:6d}" for v in fields) + line_end)
                i += take
                line_year += take
                take = 10
archive_file(f"{work}/archive.raw", random.Random(3))
archive_file(f"{work}/archive_crlf.raw", random.Random(3), "\r\n")
os.makedirs(f"{work}/batch", exist_ok=True)
rng = random.Random(2)
for f in range(200):
    archive_file(f"{work}/batch/f{f:03d}.raw", rng)
with open(f"{work}/big1.dat", newline="") as lf, \
     open(f"{work}/big1_crlf.dat", "w", newline="") as crlf:
    crlf.write(lf.read().replace("\n", "\r\n"))
PY

# One workload given as a command line: medians of ROUNDS runs of the
# program and of its floor (the floor's arguments as given: reading every
# input twice), the peak memory and the instructions of one run.
command_row() {
  local label=$1 repeats=$2 floor_arguments=$3
  shift 3
  local runs=() floors=()
  for _ in $(seq "$rounds"); do
    runs+=("$(repeated_seconds_of "$repeats" /dev/null "$program" "$@")")
    # shellcheck disable=SC2086
    floors+=("$(repeated_seconds_of "$repeats" /dev/null "$work/floor" $floor_arguments)")
  done
  local t_run t_floor kb count
  t_run=$(printf '%s\n' "${runs[@]}" | median)
  t_floor=$(printf '%s\n' "${floors[@]}" | median)
  rm -f "$work"/*_bar
  kb=$(cd "$work" && /usr/bin/time -v "$program" "$@" 2>&1 >/dev/null |
    awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')
  count=n/a
  if ! $quick && command -v valgrind >/dev/null; then
    count=$(cd "$work" && valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      "$program" "$@" 2>&1 >/dev/null | awk '/Collected/ {print $NF}')
  fi
  printf '%-18s %9.4f %9.4f %6.2f %8.1f %14s\n' "$label" "$t_run" "$t_floor" \
    "$(echo "$t_run / $t_floor" | bc -l)" "$(echo "$kb / 1024" | bc -l)" "$count"
}

command_row "archive LF" 20 "--read-twice $work/archive.raw" "$work/archive.raw"
command_row "archive CR LF" 20 "--read-twice $work/archive_crlf.raw" "$work/archive_crlf.raw"
command_row "big1 CR LF" 1 "--read-twice $work/big1_crlf.dat" "$work/big1_crlf.dat"
# The same files with --csv, against a floor that reads the input twice and
# writes the bytes of both outputs: their instructions are the figure to
# hold (at most 1.25 times the run without --csv, the rows above).
csv_floor() {
  local input=$1 stem=${1%.*}
  rm -f "${stem}_col" "$stem.csv"
  (cd "$work" && "$program" --csv "$input" >/dev/null)
  echo "--run-over-files $input $input.floor_col $(wc -c <"${stem}_col")" \
    "$input.floor_csv $(wc -c <"$stem.csv")"
}
command_row "archive LF --csv" 20 "$(csv_floor "$work/archive.raw")" --csv "$work/archive.raw"
command_row "big1 CR LF --csv" 1 "$(csv_floor "$work/big1_crlf.dat")" --csv "$work/big1_crlf.dat"
# The reading by line against the classic one, on the same files: its
# instructions are the figure to hold (at most 1.1 times the classic).
# (archive LF above is the classic run of the same file.)
command_row "archive LF by line" 20 "--read-twice $work/archive.raw" --by-line "$work/archive.raw"
command_row "big1 LF" 1 "--read-twice $work/big1.dat" "$work/big1.dat"
command_row "big1 LF by line" 1 "--read-twice $work/big1.dat" --by-line "$work/big1.dat"
command_row "batch of 200" 1 "--read-twice $(echo "$work"/batch/*.raw)" "$work"/batch/*.raw
# The same run against a floor that also writes the column files' bytes, as
# the floors of big1 and big2 do: writing them costs more than reading the
# inputs twice.
writes=""
for input in "$work"/batch/*.raw; do
  writes+=" $input $input.floor $(wc -c <"${input%.raw}_col")"
done
command_row "batch, writes" 1 "--read-twice-and-write$writes" "$work"/batch/*.raw
# The run over files with --csv against a floor that reads every input twice
# and writes every output's bytes, column files and CSVs, in one process.
rm -f "$work"/batch/*_col "$work"/batch/*.csv
(cd "$work" && "$program" --csv batch/*.raw >/dev/null)
outputs=()
for input in "$work"/batch/*.raw; do
  outputs+=("$input" "$input.floor_col" "$(wc -c <"${input%.raw}_col")"
            "$input.floor_csv" "$(wc -c <"${input%.raw}.csv")" --)
done
command_row "batch with --csv" 1 "--run-over-files ${outputs[*]}" --csv "$work"/batch/*.raw
echo "(batch: seconds for all 200 files; per file, divide by 200)"
