// The reading by line: every data line is read by its own identifier and
// year, where the classic reading (trrw) takes a series' lines one decade
// after the other from its first line's year. A series is a run of lines
// with one identifier; it ends at its end marker, before a line that names
// another identifier, or at the end of the file. A series measured in
// pieces joins the column of its first piece.
//
// Deciding where a series ends and in which unit it stands needs the whole
// file first: the first pass reads it and makes a plan (which lines make
// which series, where each ends, in which unit, and which column each
// goes to); the second pass rereads the lines the plan covers, for the
// echoes a run writes, and the columns are filled from the plan.
#pragma once

#include <cstdint>
#include <vector>

#include "reformat/reader_context.h"
#include "reformat/series_table.h"

namespace reformat {

// How a series of the reading by line ended.
enum class LineSeriesEnd {
  hundredths,   // at a 999
  thousandths,  // at a -9999
  identifier,   // before a line that names another identifier
  file_end,     // at the end of the file
  compact,      // a series of the compact layout, read as the classic way
};

// A value field of a data line: from the line's first field through its
// last non-blank one, the n-th standing for the line's year + n - 1. A
// blank field among them is a missing value.
struct LineValue {
  std::int32_t year = 0;
  std::int32_t raw = 0;  // the field's integer
  bool blank = false;
};

// A data line of a series: its values are values[first, first + count).
struct SeriesLine {
  long line = 0;
  std::int32_t year = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// A 999 that more of its series followed: a value field after it on its
// line, or a next line from the year after it. It is a value (0.999) when
// the series read on past it ends with -9999; else it ends the series.
struct Held999 {
  long line = 0;
  int field = 0;  // from 1
  std::int32_t year = 0;
  int values_after = 0;   // non-blank fields after it on its line
  bool followed = false;  // values after it, or a next line from year + 1
  bool is_value = false;
};

struct LineSeries {
  SeriesId id{};
  long first_line = 0;  // its first data line, or the line with '#'
  long last_line = 0;   // the last line that belongs to it
  std::int32_t first_line_year = 0;
  bool sign_in_column_8 = false;  // its first line's year is columns 8-12
  LineSeriesEnd end = LineSeriesEnd::file_end;
  int end_field = 0;         // the end marker's field, from 1
  bool thousandths = false;  // its unit, once the plan is settled
  int unit_from = 0;         // 0: its own marker; 1: the next; -1: the last
                             // before; 2: none in the file (hundredths)
  std::vector<LineValue> values;
  std::vector<SeriesLine> lines;
  std::vector<long> text_lines;  // text lines read while it was open
  std::vector<Held999> held_999s;
  long next_line = 0;  // ended by identifier: the line that named another
  SeriesId next_id{};
  int column = 0;  // from 1; 0: no column
  // A compact series: what datar read.
  std::int32_t compact_first_year = 0;
  std::int32_t compact_count = 0;
  std::vector<float> compact_values;
};

struct LineColumn {
  SeriesId id{};
  std::int32_t first_year = 0;
  std::int32_t count = 0;
  std::vector<int> series;  // indexes into the plan's series, in file order
};

struct LinePlan {
  std::vector<LineSeries> series;
  std::vector<LineColumn> columns;
  std::vector<long> text_lines;  // every text line echoed, in order
  long stop_line = 0;            // the text line that stopped the reading
  SeriesId stop_series_id{};     // the series open there, if any:
  long stop_series_line = 0;     // its first line, or 0
};

// The first pass: reads data_unit to its end, echoing each text line to
// echo_unit (where it is above 0) and the console once, and plans the
// series and columns. A text line over k_most_text_lines since a series'
// end stops the run there, as in the classic reading.
void plan_by_line(ReaderContext& context, int data_unit, int echo_unit,
                  LinePlan& plan);

// Settles units and columns of the series planned so far; plan_by_line
// does it at the end of the file.
void settle_plan(LinePlan& plan);

// The second pass, after a rewind: rereads the lines up to the end of the
// last series that has a column, and echoes again the text lines and
// compact titles among them, as the classic second pass does.
void reread_by_line(ReaderContext& context, const LinePlan& plan, int data_unit,
                    int echo_unit, SeriesBuffer& scratch);

// Column `column` (from 1) in the buffer: identifier, first year, count
// and values, missing_value for a year without one.
void column_values(const LinePlan& plan, int column, SeriesBuffer& out);

}  // namespace reformat
