// What the series readers meet, line by line, for a caller that wants to
// know how each line of a file was read. A run passes no observer; the file
// check passes one and turns what it hears into findings.
#pragma once

#include <cstdint>
#include <span>

#include "reformat/plain_line.h"
#include "reformat/reader_context.h"

namespace reformat {

// How the read of a compact series' values ended.
enum class CompactEnd { read, failed, file_ended };

// `line` is always the line's number in the file, from 1.
class ReadObserver {
 public:
  virtual ~ReadObserver() = default;

  // A line that does not read as a data line; text_lines counts them in
  // this call of the reader, this one included.
  virtual void text_line(long line, const LineBuffer& text, int text_lines) = 0;
  // A data line of the series being read. `taken` is the number of value
  // fields the reader takes from it: 11 - s(year) on the series' first line,
  // 10 on the others; `stored` the values of the series before this line.
  virtual void data_line(long line, const LineBuffer& text,
                         const MeasurementLine& fields, int taken,
                         std::int32_t stored) = 0;
  // The end marker that closed the series (999 or -9999).
  virtual void end_marker(std::int32_t marker) = 0;
  // The end of the file, met while the reader looked for a line.
  virtual void file_ended() = 0;
  // A line with "#" in column 80 hands the series to the compact reader.
  virtual void compact_opened(long line) = 0;
  // The compact reader found no header before the end of the file.
  virtual void compact_without_header() = 0;
  // The compact reader's read of the values ended at `line`, the last line
  // it read.
  virtual void compact_values(CompactEnd end, long line) = 0;
};

}  // namespace reformat
