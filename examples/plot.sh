#!/bin/sh
# Draws the stacked plot that a plotting run prepares: the example's plotting
# run (examples/plotting.answers, scaling factor 1) on site1.dat, then each
# series of the column file, raised by its offset, as a line, and its level
# from the bar file as a dashed line in the same colour, which drops to 0
# in a year whose measurement is exactly zero.
#
#   examples/plot.sh PROGRAM [PICTURE]
#
# PROGRAM is a built colreformat-mac or colreformat, for example
# build/src/reformat/colreformat-mac; PICTURE defaults to
# examples/site1_plot.png. Needs gnuplot (Debian: gnuplot-nox).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
picture=${2:-$here/site1_plot.png}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/site1.dat" "$work/"
(cd "$work" && "$program" <"$here/plotting.answers" >/dev/null)

# The column file is site1_tab or site1_col; its table starts at the heading
# line, after the echoes of the input's text lines. CR bytes are dropped.
column=$(ls "$work"/site1_tab "$work"/site1_col 2>/dev/null | head -n 1)
sed -n '/^ year/,$p' "$column" | tr -d '\r' >"$work/table"
tr -d '\r' <"$work/site1_bar" >"$work/bars"
series=$(head -n 1 "$work/table" | wc -w)
series=$((series - 1))
first=$(awk 'NR == 2 {print $1}' "$work/table")
last=$(awk 'END {print $1}' "$work/table")

gnuplot <<GNUPLOT
set terminal pngcairo size 720,440 font "sans,10"
set output "$picture"
set datafile missing "*******"
set title "site1.dat, plotting run with scaling factor 1"
set xlabel "year"
set ylabel "value + offset"
set key outside right top autotitle columnhead
set xrange [$first - 0.5:$last + 0.5]
set xtics $first, 1, $last
set yrange [-0.5:$((series + 1))]
set grid ytics lc rgb "#dddddd"
plot for [k=2:$series+1] "$work/table" using 1:k with linespoints \
       lw 2 pt 7 ps 0.8 lc k-1, \
     for [k=2:$series+1] "$work/bars" using (\$1 - 0.5):k:(1):(0) \
       with vectors nohead dt 2 lw 1 lc k-1 notitle
GNUPLOT
echo "wrote $picture"
