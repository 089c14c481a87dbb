/*
 * Loads one input file into the series table and writes the outputs, making two passes over the
 * input unit. The first pass, by trrw or by plan_by_line, only counts the series and widens the
 * year span. After a rewind the run's limits are checked, and a file past them stops the run. The
 * second pass then places each series in its column and copies its common period. After the input
 * is closed, the common file is written, followed by either the column file (and csv) or the
 * plotting files.
 */
#include "reformat/load.h"

#include "format/statements.h"
#include "reformat/by_line.h"
#include "reformat/dialogue.h"
#include "reformat/outputs.h"
#include "reformat/trrw.h"

namespace reformat {
namespace {

void open_files(io::Runtime& runtime, const Answers& answers) {
  // The common file is opened only when a common period was asked for. The input is opened with
  // status OLD and read-only.
  if (answers.common_only) {
    require(runtime,
            runtime.open_unit(k_common_unit, answers.common_name, "UNKNOWN"));
  }
  require(runtime,
          runtime.open_unit(k_input_unit, answers.input_name, "OLD", "READ"));
  require(runtime,
          runtime.open_unit(k_column_unit, answers.column_name, "UNKNOWN"));
}

void read_series(ReaderContext& context, SeriesTable& table) {
  SeriesBuffer& buffer = table.buffer;
  // Each call overwrites the one shared buffer with the next series from the input unit.
  trrw_read(context, buffer.id, buffer.first_year, buffer.count, buffer.values,
            buffer.series_no, k_input_unit, k_column_unit);
}

// The first pass counts the series and finds the span.
void first_pass(ReaderContext& context, SeriesTable& table) {
  table.series_count = 0;
  table.table_first_year = k_span_first_start;
  table.table_last_year = k_span_last_start;
  // Loops until a read gives count k_no_series; each series read before that widens the span.
  for (;;) {
    read_series(context, table);
    if (table.buffer.count == k_no_series) {
      return;
    }
    update_span(table, table.buffer);
  }
}

// A limit of the run that the file passes: format_text writes the message
// to the console, message is its text.
struct Limit {
  std::string_view format_text;
  std::string_view message;
  int limit;
};

constexpr Limit k_series_limit = {
    "(/1x,'The number of series in this file exceeds ',i4)",
    "The number of series in this file exceeds ", k_most_series};
constexpr Limit k_span_limit = {
    "(/1x,'The span of years in this file exceeds ',i4)",
    "The span of years in this file exceeds ", k_table_rows};

// A run that ends without its outputs ends with status 1.
[[noreturn]] void refuse(io::Runtime& runtime, const Limit& limit) {
  if (speaks_on_console(runtime)) {
    write_limit_message(runtime, limit.format_text, limit.limit);
  } else {
    runtime.write_message(std::string(limit.message) +
                          std::to_string(limit.limit));
  }
  require(runtime, runtime.close_unit(k_column_unit));
  require(runtime, runtime.close_unit(k_input_unit));
  runtime.stop_run(" ", 1);
}

void check_limits(io::Runtime& runtime, const SeriesTable& table) {
  switch (refusal_of(table.series_count, table.table_first_year,
                     table.table_last_year)) {
    case Refusal::too_many_series:
      // refuse never returns, so no break is needed between the cases.
      refuse(runtime, k_series_limit);
    case Refusal::span:
      refuse(runtime, k_span_limit);
    case Refusal::none:
      break;
  }
}

bool covers_common_period(const Answers& answers, const SeriesBuffer& series) {
  // The series must hold both ends of the period. first_year 1900 with count 100 reaches 1999, so
  // 1950 to 1999 fits but 1950 to 2000 does not.
  return series.first_year <= answers.common_first &&
         answers.common_last <= series.first_year + series.count - 1;
}

void extract_common_period(SeriesTable& table, const Answers& answers,
                           int column, const SeriesBuffer& series) {
  // Example: first_year 1900 and common_first 1950 give offset 50, so j = 1 takes element 51, the
  // value for 1950.
  const int offset = answers.common_first - series.first_year;
  for (int j = 1; j <= answers.common_length; ++j) {
    const int i = offset + j;  // element of values, from 1
    // Stops at the first row past the table or the first element outside values, leaving the later
    // rows of the column untouched.
    if (j > k_table_rows || i < 1 ||
        static_cast<std::size_t>(i) > series.values.size()) {
      return;
    }
    table.work_table.at(j, column) =
        series.values[static_cast<std::size_t>(i - 1)];
  }
}

void second_pass(ReaderContext& context, SeriesTable& table,
                 const Answers& answers) {
  SeriesPlacer placer;
  // Reads exactly series_count series from the rewound input, the number the first pass found.
  // placer.flush after the loop completes the placing.
  for (int k = 1; k <= table.series_count; ++k) {
    read_series(context, table);
    placer.place(table, k, table.buffer);
    if (answers.common_only && covers_common_period(answers, table.buffer)) {
      extract_common_period(table, answers, k, table.buffer);
    }
  }
  placer.flush(table);
}

// The reading by line plans the whole file in its first pass; its columns
// count as the series.
void plan_pass(ReaderContext& context, SeriesTable& table, LinePlan& plan) {
  // Plans the whole input file at once. The columns it finds stand in for the series of the
  // classic first pass.
  plan_by_line(context, k_input_unit, k_column_unit, plan);
  table.series_count = 0;
  table.table_first_year = k_span_first_start;
  table.table_last_year = k_span_last_start;
  SeriesBuffer& buffer = table.buffer;
  for (const LineColumn& column : plan.columns) {
    // Only the id, first year and count are set, which is what update_span is given here; the
    // buffer's values are left as they were.
    buffer.id = column.id;
    buffer.first_year = column.first_year;
    buffer.count = column.count;
    update_span(table, buffer);
  }
}

void planned_pass(ReaderContext& context, SeriesTable& table,
                  const Answers& answers, const LinePlan& plan) {
  // The whole file is read again in one call. column_values then fills the buffer with column k of
  // the plan.
  reread_by_line(context, plan, k_input_unit, k_column_unit, table.buffer);
  SeriesPlacer placer;
  for (int k = 1; k <= table.series_count; ++k) {
    column_values(plan, k, table.buffer);
    placer.place(table, k, table.buffer);
    if (answers.common_only && covers_common_period(answers, table.buffer)) {
      extract_common_period(table, answers, k, table.buffer);
    }
  }
  placer.flush(table);
}

}  // namespace

void load_and_write(ReaderContext& context, SeriesTable& table,
                    const Answers& answers) {
  io::Runtime& runtime = context.runtime;
  open_files(runtime, answers);
  LinePlan plan;
  if (answers.by_line) {
    plan_pass(context, table, plan);
  } else {
    first_pass(context, table);
  }
  // The rewind comes before check_limits, so a run that is refused closes an input that has
  // already been rewound.
  require(runtime, runtime.rewind_unit(k_input_unit));
  check_limits(runtime, table);
  // fill_used is given the common period's rows before any series is placed.
  fill_used(table, answers.common_rows());
  if (answers.by_line) {
    planned_pass(context, table, answers, plan);
  } else {
    second_pass(context, table, answers);
  }
  require(runtime, runtime.close_unit(k_input_unit));
  if (answers.common_only) {
    write_common_file(context, table, answers);
    require(runtime, runtime.close_unit(k_common_unit));
  }
  // With plotting, write_plotting_files takes the place of both the column file and the csv file.
  if (!answers.plotting) {
    write_column_file(runtime, table, context.format);
    if (answers.csv) {
      write_csv_file(runtime, table, table.value_table, answers.csv_name,
                     context.format);
    }
  } else {
    write_plotting_files(runtime, table, answers, context.format);
  }
}

}  // namespace reformat
