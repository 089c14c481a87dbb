#pragma once

#include <cstdint>
#include <span>

#include "reformat/data_lines.h"
#include "reformat/datar.h"
#include "reformat/reader_context.h"
#include "reformat/series_table.h"

namespace reformat {

// Position 1 to 10 of a year on its decade line, for negative years too.
inline int decade_slot(std::int32_t year) {
  return ((year % 10) + 10) % 10 + 1;
}

// trrw: moves one series between a decadal measurement file and the
// caller's arrays, in one direction or the other.

// Reads the next series from data_unit: its identifier, first year, count
// and values (count k_no_series: no further series). Title lines are echoed
// to echo_unit where it is above 0.
void trrw_read(ReaderContext& context, SeriesId& id, std::int32_t& first_year,
               std::int32_t& count, std::span<float> values,
               std::int32_t& series_no, int data_unit, int echo_unit);

// Writes one series to data_unit, in thousandths, ended by -9999.
void trrw_write(ReaderContext& context, const SeriesId& id,
                std::int32_t first_year, std::int32_t count,
                std::span<const float> values, int data_unit);

}  // namespace reformat
