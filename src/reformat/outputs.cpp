#include "reformat/outputs.h"

#include <algorithm>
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

// Where a row of the CSV file is built: in the room where its unit holds
// its output, or, with that off, in a buffer of its own that is then
// written. Every character of a row is written before it counts.
class CsvRow {
 public:
  CsvRow(io::Runtime& runtime, int unit, bool in_room)
      : runtime_(runtime),
        unit_(unit),
        in_room_(in_room && runtime.record_room(unit, 0, 0) != nullptr) {}

  // Room for size characters; the row starts there.
  char* start(std::size_t size) {
    size_ = size;
    start_ = room(0);
    return start_;
  }
  // The room grows by more characters; the row's characters before p stay,
  // and p's place in it is returned.
  char* grow(char* p, std::size_t more) {
    const auto at = static_cast<std::size_t>(p - start_);
    size_ += more;
    start_ = room(at);
    return start_ + at;
  }
  io::Outcome end(const char* p) {
    const auto length = static_cast<std::size_t>(p - start_);
    return in_room_ ? runtime_.end_record_in_room(unit_, length, false)
                    : runtime_.write_record(
                          unit_, std::string_view(start_, length), false);
  }

 private:
  char* room(std::size_t kept) {
    if (in_room_) {
      return runtime_.record_room(unit_, size_, kept);
    }
    if (text_.size() < size_) {
      text_.resize(size_);
    }
    return text_.data();
  }

  io::Runtime& runtime_;
  int unit_;
  bool in_room_;
  std::string text_;
  char* start_ = nullptr;
  std::size_t size_ = 0;
};

// A value that the CSV's short way leaves to the general rule, written at
// p in the row, which grows to hold it.
char* put_general_cell(float value, char* p, CsvRow& row,
                       std::string& scratch) {
  scratch.clear();
  (void)format::append_fixed_field(value, 0, 4, 0, true, false, scratch);
  p = row.grow(p, scratch.size());
  std::memcpy(p, scratch.data(), scratch.size());
  return p + scratch.size();
}

// The cells of one row, each after its comma, from p on; returns the end.
// A missing value is known by its bits, which no other value has.
template <bool fast>
char* put_csv_cells(const float* cells, int columns, char* p, CsvRow& row,
                    std::string& scratch) {
  const std::uint32_t missing_bits = format::float_bits(missing_value);
  const auto is_missing = [&](int k) {
    return format::float_bits(cells[k]) == missing_bits;
  };
  for (int k = 0; k < columns;) {
    if (is_missing(k)) {
      // A run of empty cells: their commas at once.
      const int first = k;
      while (++k < columns && is_missing(k)) {
      }
      std::memset(p, ',', static_cast<std::size_t>(k - first));
      p += k - first;
      continue;
    }
    const float value = cells[k++];
    *p++ = ',';
    char* const end = fast ? format::put_f04_field(value, p) : nullptr;
    p = end != nullptr ? end : put_general_cell(value, p, row, scratch);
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
  // A row is built at a cursor in room for the longest row of short-way
  // cells: the year, then a comma and up to k_f04_short_length characters
  // a cell.
  constexpr int k_year_room = 16;
  const auto row_size = static_cast<std::size_t>(
      k_year_room + columns * (1 + format::k_f04_short_length));
  CsvRow row(runtime, k_csv_unit, settings.records_in_room);
  std::string scratch;
  const bool fast = settings.fast_csv;
  const int rows = written_rows(table);
  for (int r = 1; r <= rows; ++r) {
    char* p = row.start(row_size);
    p = std::to_chars(p, p + k_year_room, table.table_first_year + r - 1).ptr;
    const float* cells = source.row(r);
    p = fast ? put_csv_cells<true>(cells, columns, p, row, scratch)
             : put_csv_cells<false>(cells, columns, p, row, scratch);
    require(runtime, row.end(p));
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
