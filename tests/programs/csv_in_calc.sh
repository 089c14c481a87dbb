#!/bin/sh
# Writes the CSV files of the example, of the whole-run cases' inputs and of
# a file with findings, and has LibreOffice Calc read them: every cell below
# the heading row must be a number or empty, never text. Skips (77) where
# soffice is absent.
#
#   csv_in_calc.sh PROGRAM SOURCE_DIR SCRATCH
set -u
program=$1
source=$2
scratch=$3
soffice=$(command -v soffice || true)
if [ -z "$soffice" ]; then
  echo "soffice not found: LibreOffice Calc is not installed" >&2
  exit 77
fi
rm -rf "$scratch"
mkdir -p "$scratch/run"
cases=$source/tests/reformat/cases
cp "$source/examples/site1.dat" "$scratch/run/example.dat"
cp "$cases/series_after_2000/in/late.dat" "$cases/series_1000/in/many.dat" \
  "$cases/compact_read_fails_part_way/in/part.dat" \
  "$cases/common_period_and_plotting/in/site1.dat" \
  "$source/tests/programs/check/files/findings.raw" "$scratch/run/"
cd "$scratch/run" || exit 1
if ! "$program" --csv ./*.dat ./*.raw >../console 2>../errors; then
  echo "the run failed:" >&2
  cat ../errors >&2
  exit 1
fi
# A profile of its own, so that no other Calc and no earlier run is met.
timeout 300 "$soffice" --headless "-env:UserInstallation=file://$scratch/profile" \
  --convert-to fods --outdir ../calc ./*.csv >../calc.log 2>&1
failures=0
for csv in ./*.csv; do
  sheet=../calc/$(basename "$csv" .csv).fods
  if [ ! -s "$sheet" ]; then
    echo "Calc did not read $csv" >&2
    failures=$((failures + 1))
    continue
  fi
  # One row a line; the first row is the heading.
  rows=$(tr -d '\n' <"$sheet" | sed 's/<table:table-row/\n&/g' | grep '^<table:table-row')
  text_cells=$(printf '%s\n' "$rows" | tail -n +2 | grep -c 'office:value-type="string"')
  numbers=$(printf '%s\n' "$rows" | tail -n +2 | grep -c 'office:value-type="float"')
  data_rows=$(($(wc -l <"$csv") - 1))
  if [ "$text_cells" -ne 0 ] || [ "$numbers" -ne "$data_rows" ]; then
    echo "$csv: $text_cells rows with text, $numbers of $data_rows rows with numbers" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
