#include "reformat/series_table.h"

#include <algorithm>
#include <memory>
#include <new>

#include "io/large_block.h"

namespace reformat {
namespace {

constexpr std::size_t k_cells =
    static_cast<std::size_t>(k_table_rows) * k_table_columns;
constexpr std::size_t k_table_bytes =
    (k_cells * sizeof(float) + io::k_large_page - 1) / io::k_large_page *
    io::k_large_page;

}  // namespace

Table::Table()
    : cells_(static_cast<float*>(io::allocate_large_block(k_table_bytes))) {
  if (cells_ == nullptr) {
    throw std::bad_alloc();
  }
  std::uninitialized_fill_n(cells_, k_cells, missing_value);
}

Table::~Table() { io::free_large_block(cells_); }

void update_span(SeriesTable& table, const SeriesBuffer& series) {
  ++table.series_count;
  if (table.series_count <= k_table_columns) {
    table.series_ids[static_cast<std::size_t>(table.series_count - 1)] =
        series.id;
  }
  table.table_first_year = std::min(table.table_first_year, series.first_year);
  table.table_last_year =
      std::max(table.table_last_year, series.first_year + series.count - 1);
}

void place_series(SeriesTable& table, int column, const SeriesBuffer& series) {
  if (column < 1 || column > k_table_columns) {
    return;
  }
  const int stored =
      std::min(series.count, static_cast<std::int32_t>(series.values.size()));
  const int first_row = row_of_year(table, series.first_year);
  // Only the values whose rows lie in 1..k_table_rows are placed.
  const int from = std::max(1, 1 - first_row + 1);
  const int to = std::min(stored, k_table_rows - first_row + 1);
  for (int i = from; i <= to; ++i) {
    table.value_table.at(first_row + i - 1, column) =
        series.values[static_cast<std::size_t>(i - 1)];
  }
}

void SeriesPlacer::place(SeriesTable& table, int column,
                         const SeriesBuffer& series) {
  if (column < 1 || column > k_table_columns) {
    return;
  }
  const int stored =
      std::min(series.count, static_cast<std::int32_t>(series.values.size()));
  const int first_row = row_of_year(table, series.first_year);
  const int from = std::max(1, 1 - first_row + 1);
  const int to = std::min(stored, k_table_rows - first_row + 1);
  if (from > to) {
    return;
  }
  if (values_.empty()) {
    values_.resize(static_cast<std::size_t>(k_block) * k_table_rows);
  }
  float* staged =
      values_.data() + static_cast<std::size_t>(staged_count_) * k_table_rows;
  std::copy(series.values.begin() + (from - 1), series.values.begin() + to,
            staged);
  staged_[static_cast<std::size_t>(staged_count_)] =
      Staged{column, first_row + from - 1, to - from + 1};
  if (++staged_count_ == k_block) {
    flush(table);
  }
}

void SeriesPlacer::flush(SeriesTable& table) {
  int first = k_table_rows + 1;
  int last = 0;
  for (int s = 0; s < staged_count_; ++s) {
    const Staged& series = staged_[static_cast<std::size_t>(s)];
    first = std::min(first, series.first_row);
    last = std::max(last, series.first_row + series.rows - 1);
  }
  for (int r = first; r <= last; ++r) {
    for (int s = 0; s < staged_count_; ++s) {
      const Staged& series = staged_[static_cast<std::size_t>(s)];
      const int i = r - series.first_row;
      if (i >= 0 && i < series.rows) {
        table.value_table.at(r, series.column) =
            values_[static_cast<std::size_t>(s) * k_table_rows +
                    static_cast<std::size_t>(i)];
      }
    }
  }
  staged_count_ = 0;
}

}  // namespace reformat
