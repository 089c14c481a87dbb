#include "reformat/outputs.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "format/fields.h"
#include "format/output.h"
#include "format/statements.h"
#include "reformat/trrw.h"

namespace reformat {
namespace {

constexpr std::string_view k_heading_format = "40(' year  ',1000(1x,a8))";
constexpr std::string_view k_year_format = "50(1x,i4,1000(2x,f7.4))";

int stored_series(const SeriesTable& table) {
  return std::min(table.series_count, k_table_columns);
}

// The rows that the year lines show, from the earliest first year on.
int written_rows(const SeriesTable& table) {
  return std::min(table.table_last_year - table.table_first_year + 1,
                  k_table_rows);
}

// What series 1 to columns stand at: the first at `first`, each next one
// `scale` higher, each converted to single precision once. The table's
// offset is the counter, and ends one step past the last series.
std::vector<float> series_steps(SeriesTable& table, int columns,
                                std::int32_t first, std::int32_t scale) {
  std::vector<float> steps(static_cast<std::size_t>(columns));
  table.offset = first;
  for (float& step : steps) {
    step = static_cast<float>(table.offset);
    table.offset = table.offset + scale;
  }
  return steps;
}

// Series k is raised by (k - 1) times scale. The cells are visited a year
// at a time, the order in which the table lies in memory; every cell is
// independent, and only the rows that are written are visited.
void add_offsets(SeriesTable& table, std::int32_t scale) {
  const int columns = stored_series(table);
  const std::vector<float> offsets = series_steps(table, columns, 0, scale);
  const int rows = written_rows(table);
  for (int r = 1; r <= rows; ++r) {
    for (int k = 1; k <= columns; ++k) {
      const float value = table.value_table.at(r, k);
      table.work_table.at(r, k) = value;
      table.value_table.at(r, k) =
          value + offsets[static_cast<std::size_t>(k - 1)];
    }
  }
}

// Series k stands at k times scale, except where a measurement is exactly
// zero; a missing cell is not zero and stands at the level too. Only the
// rows that are written are visited.
void make_bar_levels(SeriesTable& table, std::int32_t scale) {
  const int columns = stored_series(table);
  const std::vector<float> levels = series_steps(table, columns, scale, scale);
  const int rows = written_rows(table);
  for (int r = 1; r <= rows; ++r) {
    for (int k = 1; k <= columns; ++k) {
      float& cell = table.work_table.at(r, k);
      if (cell != 0.0f) {
        cell = levels[static_cast<std::size_t>(k - 1)];
      }
    }
  }
}

}  // namespace

void write_common_file(ReaderContext& context, SeriesTable& table,
                       const Answers& answers) {
  SeriesBuffer& buffer = table.buffer;
  const int length = std::clamp(answers.common_length, 0, k_table_rows);
  for (int k = 1; k <= stored_series(table); ++k) {
    for (int j = 1; j <= length; ++j) {
      buffer.values[static_cast<std::size_t>(j - 1)] =
          table.work_table.at(j, k);
    }
    trrw_write(context, table.series_ids[static_cast<std::size_t>(k - 1)],
               answers.common_first, answers.common_length, buffer.values,
               k_common_unit);
  }
}

void write_heading(io::Runtime& runtime, int unit, const SeriesTable& table,
                   const format::Settings& settings) {
  std::vector<format::Value> ids;
  ids.reserve(static_cast<std::size_t>(stored_series(table)));
  for (int k = 1; k <= stored_series(table); ++k) {
    const SeriesId& id = table.series_ids[static_cast<std::size_t>(k - 1)];
    ids.push_back(format::text_value(std::string_view(id.data(), id.size())));
  }
  require(runtime, format::write_formatted(runtime, unit, k_heading_format, ids,
                                           settings));
}

void write_year_lines(io::Runtime& runtime, int unit, const SeriesTable& table,
                      const Table& source,
                      std::vector<format::Value>& row_values,
                      const format::Settings& settings) {
  const int columns = stored_series(table);
  row_values.assign(static_cast<std::size_t>(columns) + 1,
                    format::real_value(0.0f));
  const int rows = written_rows(table);
  for (int r = 1; r <= rows; ++r) {
    row_values[0] = format::integer_value(table.table_first_year + r - 1);
    const float* cells = source.row(r);
    for (int k = 0; k < columns; ++k) {
      row_values[static_cast<std::size_t>(k) + 1].real = cells[k];
    }
    require(runtime, format::write_formatted(runtime, unit, k_year_format,
                                             row_values, settings));
  }
}

void write_column_file(io::Runtime& runtime, SeriesTable& table,
                       const format::Settings& settings) {
  std::vector<format::Value> row_values;
  write_heading(runtime, k_column_unit, table, settings);
  write_year_lines(runtime, k_column_unit, table, table.value_table, row_values,
                   settings);
}

namespace {

// A CSV field, quoted where it holds a comma, a quote, CR or LF.
void append_csv_field(std::string_view text, std::string& row) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    row += text;
    return;
  }
  row += '"';
  for (const char c : text) {
    row += c;
    if (c == '"') {
      row += '"';
    }
  }
  row += '"';
}

// A value that the CSV's short way leaves to the general rule, written at
// p in text, which grows to hold it and the short-way cells after it.
char* put_general_cell(float value, char* p, std::string& text,
                       std::string& scratch) {
  scratch.clear();
  (void)format::append_fixed_field(value, 0, 4, 0, true, false, scratch);
  const std::size_t at = static_cast<std::size_t>(p - text.data());
  text.resize(text.size() + scratch.size());
  std::memcpy(text.data() + at, scratch.data(), scratch.size());
  return text.data() + at + scratch.size();
}

// The cells of one row, each after its comma, from p on; returns the end.
// A missing value is known by its bits, which no other value has.
template <bool fast>
char* put_csv_cells(const float* cells, int columns, char* p, std::string& text,
                    std::string& scratch) {
  const std::uint32_t missing_bits =
      std::bit_cast<std::uint32_t>(missing_value);
  for (int k = 0; k < columns; ++k) {
    const float value = cells[k];
    *p++ = ',';
    if (std::bit_cast<std::uint32_t>(value) == missing_bits) {
      continue;
    }
    char* const end = fast ? format::put_f04_field(value, p) : nullptr;
    p = end != nullptr ? end : put_general_cell(value, p, text, scratch);
  }
  return p;
}

}  // namespace

void write_csv_file(io::Runtime& runtime, const SeriesTable& table,
                    const Table& source, const std::string& csv_name,
                    const format::Settings& settings) {
  require(runtime, runtime.open_unit(k_csv_unit, csv_name, "UNKNOWN"));
  const int columns = stored_series(table);
  std::string text = "year";
  for (int k = 1; k <= columns; ++k) {
    const SeriesId& id = table.series_ids[static_cast<std::size_t>(k - 1)];
    std::string_view name(id.data(), id.size());
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    text += ',';
    append_csv_field(name, text);
  }
  require(runtime, runtime.write_record(k_csv_unit, text, false));
  // A row is built at a cursor in a buffer that holds the longest row of
  // short-way cells: the year, then a comma and up to
  // k_f04_short_length characters a cell.
  constexpr int k_year_room = 16;
  text.assign(static_cast<std::size_t>(
                  k_year_room + columns * (1 + format::k_f04_short_length)),
              '\0');
  std::string scratch;
  const bool fast = settings.fast_csv;
  const int rows = written_rows(table);
  for (int r = 1; r <= rows; ++r) {
    char* p = std::to_chars(text.data(), text.data() + k_year_room,
                            table.table_first_year + r - 1)
                  .ptr;
    const float* cells = source.row(r);
    p = fast ? put_csv_cells<true>(cells, columns, p, text, scratch)
             : put_csv_cells<false>(cells, columns, p, text, scratch);
    require(runtime, runtime.write_record(
                         k_csv_unit,
                         std::string_view(text.data(), static_cast<std::size_t>(
                                                           p - text.data())),
                         false));
  }
  require(runtime, runtime.close_unit(k_csv_unit));
}

void write_plotting_files(io::Runtime& runtime, SeriesTable& table,
                          const Answers& answers,
                          const format::Settings& settings) {
  add_offsets(table, answers.scale);
  write_column_file(runtime, table, settings);
  if (answers.csv) {
    write_csv_file(runtime, table, table.work_table, answers.csv_name,
                   settings);
  }
  require(runtime, runtime.open_unit(k_bar_unit, answers.bar_name, "NEW"));
  write_heading(runtime, k_bar_unit, table, settings);
  make_bar_levels(table, answers.scale);
  std::vector<format::Value> row_values;
  write_year_lines(runtime, k_bar_unit, table, table.work_table, row_values,
                   settings);
  require(runtime, runtime.close_unit(k_bar_unit));
}

}  // namespace reformat
