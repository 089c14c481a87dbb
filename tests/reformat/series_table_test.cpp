/*
 * Tests for SeriesTable: its starting fill, the year span and identifier list that update_span
 * builds, how place_series turns years into rows and clips at the table's edges, which rows
 * fill_used resets, and that SeriesPlacer matches place_series. Each case builds its own table on
 * the heap with make_unique. Cases that place values set table_first_year themselves, because
 * placing reads it to choose rows.
 */
#include "reformat/series_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace reformat {
namespace {

// Builds a test series whose values rise by one per year from value. The memcpy takes exactly 8
// bytes of id, so callers pass 8-character padded names, and values past k_table_rows are never
// written.
SeriesBuffer series(const char* id, int first_year, int count, float value) {
  SeriesBuffer buffer;
  std::memcpy(buffer.id.data(), id, 8);
  buffer.first_year = first_year;
  buffer.count = count;
  for (int i = 0; i < count && i < k_table_rows; ++i) {
    buffer.values[static_cast<std::size_t>(i)] = value + static_cast<float>(i);
  }
  return buffer;
}

TEST(SeriesTable, TheModelStartsFilledWithTheMissingMarker) {
  auto table = std::make_unique<SeriesTable>(TableFill::everything);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &missing_value, 4);
  // Compares raw bits, so the marker must match exactly and not merely compare equal.
  EXPECT_EQ(0xC479F99Au, bits);
  for (int row : {1, 2500, 5000}) {
    for (int column : {1, 500, 1000}) {
      EXPECT_EQ(missing_value, table->value_table.at(row, column));
      EXPECT_EQ(missing_value, table->work_table.at(row, column));
    }
  }
  EXPECT_EQ(2000, table->table_first_year);
  EXPECT_EQ(-9999, table->table_last_year);
}

struct SpanCase {
  const char* name;
  std::vector<std::pair<int, int>> series;  // first year, count
  int first_year;
  int last_year;
};

TEST(SeriesTable, SpanUpdate) {
  // The last year is first_year + count - 1; for example, {1990, 40} ends in 2029, and {1800, 0}
  // ends in 1799 while still lowering the first year.
  const SpanCase cases[] = {
      {"no series", {}, 2000, -9999},
      {"all after 2000 keep 2000 as first year", {{2003, 3}}, 2000, 2005},
      {"earliest first year and latest last year",
       {{1950, 10}, {1900, 5}, {1990, 40}},
       1900,
       2029},
      {"an empty series still takes part", {{1800, 0}}, 1800, 1799},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = std::make_unique<SeriesTable>();
    for (auto [first_year, count] : c.series) {
      update_span(*table, series("ID      ", first_year, count, 1.0f));
    }
    EXPECT_EQ(static_cast<int>(c.series.size()), table->series_count);
    EXPECT_EQ(c.first_year, table->table_first_year);
    EXPECT_EQ(c.last_year, table->table_last_year);
  }
}

TEST(SeriesTable, IdentifiersPastTheThousandthAreCountedOnly) {
  auto table = std::make_unique<SeriesTable>();
  for (int k = 0; k < 1002; ++k) {
    update_span(*table,
                series(k < 1000 ? "KEPT    " : "LATE    ", 1990, 1, 1.0f));
  }
  // Every call is counted, but only the first 1000 identifiers are stored, so the last kept one
  // still starts with 'K'.
  EXPECT_EQ(1002, table->series_count);
  EXPECT_EQ(1000u, table->series_ids.size());
  EXPECT_EQ('K', table->series_ids[999][0]);
}

TEST(SeriesTable, PlacingPutsValuesInTheirYearsRows) {
  auto table = std::make_unique<SeriesTable>(TableFill::everything);
  table->table_first_year = 1948;
  // The row is year - table_first_year + 1: 1950 - 1948 + 1 = 3, so the values 10, 11 and 12 land
  // in rows 3 to 5.
  place_series(*table, 2, series("B       ", 1950, 3, 10.0f));
  EXPECT_EQ(missing_value, table->value_table.at(2, 2));
  EXPECT_EQ(10.0f, table->value_table.at(3, 2));
  EXPECT_EQ(12.0f, table->value_table.at(5, 2));
  EXPECT_EQ(missing_value, table->value_table.at(6, 2));
  EXPECT_EQ(missing_value, table->value_table.at(3, 1));
}

TEST(SeriesTable, PlacingStopsAtTheTablesEdge) {
  auto table = std::make_unique<SeriesTable>(TableFill::everything);
  table->table_first_year = 0;
  // Starts before row 1 and runs past row 5000: only rows 1 to 5000 change.
  place_series(*table, 1000, series("X       ", -2, 5000, 1.0f));
  EXPECT_EQ(3.0f, table->value_table.at(1, 1000));
  EXPECT_EQ(5000.0f, table->value_table.at(4998, 1000));
  EXPECT_EQ(missing_value, table->value_table.at(4999, 1000));
  // Year 4990 maps to row 4991; only the first ten values fit before row 5000.
  place_series(*table, 999, series("Y       ", 4990, 5000, 1.0f));
  EXPECT_EQ(1.0f, table->value_table.at(4991, 999));
  EXPECT_EQ(10.0f, table->value_table.at(5000, 999));
}

// A run lays its rows out for its series and fills the rows of its span,
// and for a common period the rows of the period in work_table; nothing
// else.
TEST(SeriesTable, FillsWhereUsed) {
  auto table = std::make_unique<SeriesTable>();
  table->value_table.set_columns(3);
  table->work_table.set_columns(3);
  for (int row = 1; row <= 12; ++row) {
    for (int column = 1; column <= 3; ++column) {
      table->value_table.at(row, column) = 1.0f;
      table->work_table.at(row, column) = 1.0f;
    }
  }
  table->series_count = 3;
  table->table_first_year = 1950;
  table->table_last_year = 1959;
  // The span 1950 to 1959 covers rows 1 to 10 of value_table, and the period 5 covers rows 1 to 5
  // of work_table, across the 3 columns set for 3 series.
  fill_used(*table, 5);
  EXPECT_EQ(3, table->value_table.columns());
  EXPECT_EQ(3, table->work_table.columns());
  for (int row = 1; row <= 12; ++row) {
    for (int column = 1; column <= 3; ++column) {
      SCOPED_TRACE(std::to_string(row) + ", " + std::to_string(column));
      const bool in_span = row <= 10;
      const bool in_period = row <= 5;
      EXPECT_EQ(in_span ? missing_value : 1.0f,
                table->value_table.at(row, column));
      EXPECT_EQ(in_period ? missing_value : 1.0f,
                table->work_table.at(row, column));
    }
  }
}

// Placing a block at a time leaves the table that placing one series at a
// time leaves: full blocks, the last part block, series that start before
// the table or run past it, empty ones, columns outside it, and two series
// of one block in one column, where the later one's values stay.
TEST(SeriesTable, PlacingInBlocksAsOneAtATime) {
  auto one_by_one = std::make_unique<SeriesTable>(TableFill::everything);
  auto in_blocks = std::make_unique<SeriesTable>(TableFill::everything);
  SeriesPlacer placer;
  // Columns 0 and 1001 lie outside the table.
  const int columns[] = {0, 1001, 1000};
  for (int k = 1; k <= 40; ++k) {
    // Series 21 shares column 20 with series 20, so its values must win.
    const int column = k <= 3 ? columns[k - 1] : k == 21 ? 20 : k;
    // Multiples of 5 start 300 years earlier, some before 1800; for example, k = 5 gives 1785.
    const int first_year = 1900 + 37 * (k % 7) - 300 * (k % 5 == 0);
    // Multiples of 11 are empty, and multiples of 13 gain 6000 years, so they run past the last
    // row.
    const int count = k % 11 == 0 ? 0 : 100 * k + 6000 * (k % 13 == 0);
    const SeriesBuffer buffer =
        series("S       ", first_year, count, static_cast<float>(k));
    for (SeriesTable* table : {one_by_one.get(), in_blocks.get()}) {
      table->table_first_year = 1800;
    }
    place_series(*one_by_one, column, buffer);
    placer.place(*in_blocks, column, buffer);
  }
  // Writes the last part block, which place leaves pending.
  placer.flush(*in_blocks);
  for (int row = 1; row <= k_table_rows; ++row) {
    ASSERT_EQ(0, std::memcmp(one_by_one->value_table.row(row),
                             in_blocks->value_table.row(row),
                             sizeof(float) * k_table_columns))
        << "row " << row;
  }
}

}  // namespace
}  // namespace reformat
