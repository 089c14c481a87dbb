// The whole in-memory model of one run: the two years-by-series tables, the
// series identifiers, the year span, the dialogue values and the buffer in
// which one series at a time travels to and from trrw.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace reformat {

inline constexpr int k_table_rows = 5000;        // years
inline constexpr int k_table_columns = 1000;     // series
inline constexpr float missing_value = -999.9f;  // bit pattern C479F99A
inline constexpr int k_no_series = -999;         // count: no further series
// Where the first pass starts the table's span: it begins no later than 2000.
inline constexpr std::int32_t k_span_first_start = 2000;
inline constexpr std::int32_t k_span_last_start = -9999;

using SeriesId = std::array<char, 8>;

// The record exchanged with trrw; values[i - 1] belongs to the year
// first_year + i - 1.
struct SeriesBuffer {
  SeriesId id{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::int32_t first_year = 0;
  std::int32_t count = 0;
  std::vector<float> values = std::vector<float>(k_table_rows, 0.0f);
  std::int32_t series_no = 0;
};

// How a table comes to hold missing_value: a run fills only the cells it
// will read, once the first pass has found them, and no other memory of the
// table is ever touched (where_used); the model of a run fills every cell as
// the table is made (everything). What a run reads is the same either way.
enum class TableFill { where_used, everything };

// Rows are years (row 1 is table_first_year), columns are series in file
// order. Cells of one year sit side by side, because the column file is
// written a year at a time; a run lays the rows out for as many columns as
// it has series, so that it touches no more memory than its cells take.
class Table {
 public:
  explicit Table(TableFill fill);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // row and column count from 1; column up to columns().
  float& at(int row, int column) {
    return cells_[static_cast<std::size_t>(row - 1) * columns_ +
                  static_cast<std::size_t>(column - 1)];
  }
  const float* row(int row) const {
    return cells_ + static_cast<std::size_t>(row - 1) * columns_;
  }
  // The columns of a row: 1000 until a run sets them.
  int columns() const { return static_cast<int>(columns_); }
  // Rows of `columns` cells from now on (1 to 1000); what the cells held
  // before is no longer where it was.
  void set_columns(int columns);
  // Rows 1 to rows of columns 1 to columns get missing_value.
  void fill_missing(int rows, int columns);

 private:
  float* cells_;
  std::size_t columns_ = k_table_columns;
};

struct SeriesTable {
  explicit SeriesTable(TableFill fill = TableFill::where_used)
      : value_table(fill), work_table(fill) {}

  Table value_table;
  Table work_table;
  std::vector<SeriesId> series_ids = std::vector<SeriesId>(k_table_columns);
  std::int32_t series_count = 0;
  std::int32_t table_first_year = k_span_first_start;
  std::int32_t table_last_year = k_span_last_start;

  // The stacking offset of the last series, in plotting.
  std::int32_t offset = 0;

  // The first and last year of the values read in the first pass; none
  // when no series holds a value.
  bool has_values = false;
  std::int32_t values_first_year = 0;
  std::int32_t values_last_year = 0;

  SeriesBuffer buffer;
};

// Lays both tables out for the series that the first pass has counted and
// fills with missing_value the cells that the rest of the run reads: the
// rows of the span in value_table and the common period's rows (none
// without one) in work_table. Plotting writes every cell of work_table it
// reads.
void fill_used(SeriesTable& table, std::int32_t common_rows);

// Takes the series in the buffer into the count, the identifiers and the
// span (first pass). Identifiers past the 1000th are counted, not stored.
void update_span(SeriesTable& table, const SeriesBuffer& series);

// The table's first and last year, widened for a series: the first never
// rises above where it starts (2000), the last year of a series is its first
// year + count - 1.
void widen_span(std::int32_t& table_first_year, std::int32_t& table_last_year,
                std::int32_t first_year, std::int32_t count);

// The first and last year of the values read, widened for a series of
// `count` values from first_year; a series without values leaves them.
void widen_value_years(bool& has_values, std::int32_t& first,
                       std::int32_t& last, std::int32_t first_year,
                       std::int32_t count);

// Why a run refuses a file after its first pass, if it does: the number of
// series is checked first.
enum class Refusal { none, too_many_series, span };
Refusal refusal_of(std::int32_t series_count, std::int32_t table_first_year,
                   std::int32_t table_last_year);

// Puts the buffer's values into column `column` of value_table (second
// pass). Nothing lands outside the table, whatever the year and count say.
void place_series(SeriesTable& table, int column, const SeriesBuffer& series);

// Places series a block at a time, with the table that place_series would
// leave once flush has run. The table lies a year at a time in memory, so a
// series alone writes each of its values into a cache line of its own;
// sixteen series side by side fill the lines they touch.
class SeriesPlacer {
 public:
  static constexpr int k_block = 16;

  // Takes a copy of the buffer's values that place_series would place.
  void place(SeriesTable& table, int column, const SeriesBuffer& series);
  void flush(SeriesTable& table);

 private:
  struct Staged {
    int column;
    int first_row;  // the row of the first value staged
    int rows;
  };
  std::array<Staged, k_block> staged_{};
  int staged_count_ = 0;
  std::unique_ptr<float[]> values_;  // k_block runs of k_table_rows values
};

// Row of `year` in a table that starts at table_first_year.
inline int row_of_year(const SeriesTable& table, std::int32_t year) {
  return year - table.table_first_year + 1;
}

}  // namespace reformat
