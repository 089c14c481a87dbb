/*
 * Builds the two year-by-series tables of a run and keeps the bookkeeping around them. The first
 * pass calls update_span for each series, which widens the year span and counts the series.
 * refusal_of then judges that count and span, and fill_used lays both tables out for the counted
 * columns. The second pass puts each series into value_table through place_series, or sixteen at a
 * time through SeriesPlacer, whose last partial block lands only when flush is called. Each
 * Table's cells sit in one block sized for the full 5000 by 1000 grid, whatever its column count.
 */
#include "reformat/series_table.h"

#include <algorithm>
#include <memory>
#include <new>

#include "io/large_block.h"

namespace reformat {
namespace {

constexpr std::size_t k_cells =
    static_cast<std::size_t>(k_table_rows) * k_table_columns;
// Bytes for k_cells floats, rounded up to a whole number of io::k_large_page units; the destructor
// frees exactly this size.
constexpr std::size_t k_table_bytes =
    (k_cells * sizeof(float) + io::k_large_page - 1) / io::k_large_page *
    io::k_large_page;

}  // namespace

Table::Table(TableFill fill)
    : cells_(static_cast<float*>(io::allocate_large_block(k_table_bytes))) {
  // A failed allocation throws instead of leaving a table with no cells.
  if (cells_ == nullptr) {
    throw std::bad_alloc();
  }
  // With where_used no cell is written here; fill_used fills the ones a run reads.
  if (fill == TableFill::everything) {
    std::uninitialized_fill_n(cells_, k_cells, missing_value);
  }
}

void Table::set_columns(int columns) {
  // Clamped to 1..1000, so a run with no series still gets a stride of one cell, and a count past
  // 1000 never strides beyond the block.
  columns_ = static_cast<std::size_t>(std::clamp(columns, 1, k_table_columns));
}

void Table::fill_missing(int rows, int columns) {
  // Zero columns (no series) fills nothing; rows below 1 skip the loop too.
  if (columns <= 0) {
    return;
  }
  for (int r = 1; r <= rows; ++r) {
    // A row's cells are contiguous at stride columns_, so one fill per row covers columns 1 to
    // columns.
    std::fill_n(&at(r, 1), columns, missing_value);
  }
}

Table::~Table() { io::free_large_block(cells_, k_table_bytes); }

void fill_used(SeriesTable& table, std::int32_t common_rows) {
  const int columns = std::clamp(table.series_count, 0, k_table_columns);
  table.value_table.set_columns(columns);
  table.work_table.set_columns(columns);
  // Before any series the span is 2000 to -9999, which is negative, so it clamps to 0 rows.
  const std::int64_t span = std::int64_t{table.table_last_year} -
                            std::int64_t{table.table_first_year} + 1;
  table.value_table.fill_missing(
      static_cast<int>(std::clamp<std::int64_t>(span, 0, k_table_rows)),
      columns);
  table.work_table.fill_missing(std::clamp(common_rows, 0, k_table_rows),
                                columns);
}

void update_span(SeriesTable& table, const SeriesBuffer& series) {
  // The count always rises, so refusal_of sees more than 1000 series even though only the first
  // 1000 identifiers are kept.
  ++table.series_count;
  if (table.series_count <= k_table_columns) {
    table.series_ids[static_cast<std::size_t>(table.series_count - 1)] =
        series.id;
  }
  widen_span(table.table_first_year, table.table_last_year, series.first_year,
             series.count);
  widen_value_years(table.has_values, table.values_first_year,
                    table.values_last_year, series.first_year, series.count);
}

void widen_span(std::int32_t& table_first_year, std::int32_t& table_last_year,
                std::int32_t first_year, std::int32_t count) {
  table_first_year = std::min(table_first_year, first_year);
  // Example: from 2000 and -9999, a series from 1850 with 120 values gives 1850 to 1969; a later
  // one from 1900 with 50 values leaves both.
  table_last_year = std::max(table_last_year, first_year + count - 1);
}

void widen_value_years(bool& has_values, std::int32_t& first,
                       std::int32_t& last, std::int32_t first_year,
                       std::int32_t count) {
  if (count <= 0) {
    return;
  }
  const std::int32_t series_last = first_year + count - 1;
  // The first series with values sets both years outright; later ones only widen them.
  first = has_values ? std::min(first, first_year) : first_year;
  last = has_values ? std::max(last, series_last) : series_last;
  has_values = true;
}

Refusal refusal_of(std::int32_t series_count, std::int32_t table_first_year,
                   std::int32_t table_last_year) {
  if (series_count > k_table_columns) {
    return Refusal::too_many_series;
  }
  // Computed in 64 bits: a compact header can state a very long series.
  const std::int64_t span =
      std::int64_t{table_last_year} - std::int64_t{table_first_year} + 1;
  // Example: 1001 to 6000 is 5000 rows and passes; 1000 to 6000 is 5001 and is refused.
  return span > k_table_rows ? Refusal::span : Refusal::none;
}

namespace {

// Values from..to of a series (counted from 1) go to the rows from
// first_row + from - 1 on: only those whose rows lie in 1..k_table_rows.
// None does when from > to.
struct Placement {
  int first_row;
  int from;
  int to;
};

Placement placement_of(const SeriesTable& table, const SeriesBuffer& series) {
  // Never more values than the buffer holds, whatever count claims.
  const int stored =
      std::min(series.count, static_cast<std::int32_t>(series.values.size()));
  const int first_row = row_of_year(table, series.first_year);
  // Example: first_row -2 gives from 4, so value 4 lands on row 1; first_row 4990 with 20 values
  // gives to 11, ending on row 5000.
  return {first_row, std::max(1, 1 - first_row + 1),
          std::min(stored, k_table_rows - first_row + 1)};
}

}  // namespace

void place_series(SeriesTable& table, int column, const SeriesBuffer& series) {
  if (column < 1 || column > table.value_table.columns()) {
    return;
  }
  const auto [first_row, from, to] = placement_of(table, series);
  for (int i = from; i <= to; ++i) {
    table.value_table.at(first_row + i - 1, column) =
        series.values[static_cast<std::size_t>(i - 1)];
  }
}

void SeriesPlacer::place(SeriesTable& table, int column,
                         const SeriesBuffer& series) {
  if (column < 1 || column > table.value_table.columns()) {
    return;
  }
  const auto [first_row, from, to] = placement_of(table, series);
  if (from > to) {
    return;
  }
  if (!values_) {
    // Only what is staged is ever read: the storage is not cleared.
    values_.reset(new float[static_cast<std::size_t>(k_block) * k_table_rows]);
  }
  float* staged =
      values_.get() + static_cast<std::size_t>(staged_count_) * k_table_rows;
  std::copy(series.values.begin() + (from - 1), series.values.begin() + to,
            staged);
  staged_[static_cast<std::size_t>(staged_count_)] =
      Staged{column, first_row + from - 1, to - from + 1};
  // A full block lands at once; a partial block waits for an explicit flush.
  if (++staged_count_ == k_block) {
    flush(table);
  }
}

void SeriesPlacer::flush(SeriesTable& table) {
  // The staged series start and end at no more than 2 * k_block rows;
  // between two of them the same series have values, and their rows go
  // without a check, a row at a time.
  std::array<int, 2 * k_block> bounds{};
  std::size_t bound_count = 0;
  for (int s = 0; s < staged_count_; ++s) {
    const Staged& series = staged_[static_cast<std::size_t>(s)];
    bounds[bound_count++] = series.first_row;
    bounds[bound_count++] = series.first_row + series.rows;
  }
  // Between neighbouring sorted bounds the same series are active. Example: rows 1-10 and 5-7 give
  // bounds 1, 5, 8, 11, so rows 1-4 have one series, rows 5-7 have two and rows 8-10 have one.
  std::sort(bounds.begin(), bounds.begin() + bound_count);
  // Where the active series k puts row r: columns[k], from
  // values_[starts[k] + r].
  std::array<std::ptrdiff_t, k_block> starts{};
  std::array<std::size_t, k_block> columns{};
  const float* values = values_.get();
  for (std::size_t b = 0; b + 1 < bound_count; ++b) {
    const int from = bounds[b];
    const int to = bounds[b + 1];
    if (from == to) {
      continue;
    }
    std::size_t active = 0;
    for (int s = 0; s < staged_count_; ++s) {
      const Staged& series = staged_[static_cast<std::size_t>(s)];
      if (series.first_row <= from && from < series.first_row + series.rows) {
        // Subtracting first_row lets the inner loop index by the row r itself: at r = first_row it
        // reads the slot's first staged value.
        starts[active] = std::ptrdiff_t{s} * k_table_rows - series.first_row;
        columns[active] = static_cast<std::size_t>(series.column - 1);
        ++active;
      }
    }
    for (int r = from; r < to; ++r) {
      float* cells = &table.value_table.at(r, 1);
      for (std::size_t k = 0; k < active; ++k) {
        cells[columns[k]] = values[starts[k] + r];
      }
    }
  }
  // The staged storage is kept for the next block.
  staged_count_ = 0;
}

}  // namespace reformat
