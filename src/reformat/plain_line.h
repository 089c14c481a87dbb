// The usual line of the measurement layout, read by hand rather than by
// the internal read under "(a,t9,i4,10i6)".
#pragma once

#include <array>
#include <cstdint>

#include "format/settings.h"
#include "reformat/reader_context.h"
#include "reformat/series_table.h"

namespace reformat {

inline constexpr std::int32_t k_end_hundredths = 999;

// The fields of one line of the measurement layout.
struct MeasurementLine {
  SeriesId id{};
  std::int32_t year = 0;
  std::array<std::int32_t, 10> fields{};
};

// True when every integer field of the line is plain (blanks, an optional
// sign, digits): out then holds what the internal read would give. False
// leaves the line to the internal read.
bool read_plain_line(const LineBuffer& line, MeasurementLine& out);

// The internal read of a line under "(a,t9,i4,10i6)": the definition that
// read_plain_line agrees with wherever it reads a line at all. False for a
// text line.
bool read_line_internally(const LineBuffer& line, MeasurementLine& out,
                          const format::Settings& settings);

// A line of blanks only: it carries nothing.
bool is_blank_line(const LineBuffer& line);

}  // namespace reformat
