// The output steps: the common-period file, the column file, and for
// plotting the stacked column file and the bar file.
#pragma once

#include <vector>

#include "format/items.h"
#include "reformat/answers.h"
#include "reformat/reader_context.h"
#include "reformat/series_table.h"
#include "reformat/units.h"

namespace reformat {

// Every series cut to the common period, written by trrw_write to the
// common-period unit.
void write_common_file(ReaderContext& context, SeriesTable& table,
                       const Answers& answers);

// The heading line and one line per year of `source` (value_table or
// work_table) to `unit`. `row_values` is reused from row to row. The
// settings choose the short ways of the writes; the lines are the same
// either way.
void write_heading(io::Runtime& runtime, int unit, const SeriesTable& table,
                   const format::Settings& settings);
void write_year_lines(io::Runtime& runtime, int unit, const SeriesTable& table,
                      const Table& source,
                      std::vector<format::Value>& row_values,
                      const format::Settings& settings);

void write_column_file(io::Runtime& runtime, SeriesTable& table,
                       const format::Settings& settings);

// The series as read, from `source` (value_table, or work_table once the
// plotting offsets are in value_table), to NAME.csv on unit 22: a heading
// row "year,ID1,...", then one row per year of the column file, each value
// in F editing with four decimals at the width it needs (by its short way
// where settings.fast_csv allows), a missing value an empty cell.
void write_csv_file(io::Runtime& runtime, const SeriesTable& table,
                    const Table& source, const std::string& csv_name,
                    const format::Settings& settings);

// Adds the stacking offsets, writes the column file (and the CSV file, when
// asked), and writes the bar file (opened "NEW" on unit 20) from the bar
// levels.
void write_plotting_files(io::Runtime& runtime, SeriesTable& table,
                          const Answers& answers,
                          const format::Settings& settings);

}  // namespace reformat
