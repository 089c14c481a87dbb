// What both readings of a decadal file share: which line is a data line,
// what is done with a text line, and how a compact series is handed to
// datar. The classic reading (trrw) and the reading by line differ only in
// what they make of the data lines.
#pragma once

#include "reformat/plain_line.h"
#include "reformat/reader_context.h"
#include "reformat/series_table.h"

namespace reformat {

inline constexpr int k_most_text_lines = 25;  // between two series' ends

// line := id:a8 (col 9) year:i4 10 x value:i6
// False for a text line.
bool read_measurement_line(const ReaderContext& context, const LineBuffer& line,
                           MeasurementLine& out);

// A line that is no data line is a title: the observer hears it, a
// text_lines-th over k_most_text_lines stops the run, and the others are
// echoed to echo_unit (where it is above 0) and to the console.
void take_text_line(ReaderContext& context, const LineBuffer& line,
                    int text_lines, int data_unit, int echo_unit);

// A line marked '#' in column 80 opens a series of the compact layout:
// datar reads it from that line on, and the line names the series.
void read_compact_series(ReaderContext& context, LineBuffer& line, SeriesId& id,
                         std::int32_t& first_year, std::int32_t& count,
                         std::span<float> values, int data_unit, int echo_unit);

}  // namespace reformat
