/*
 * Sorts the lines of a decadal file into data lines and title lines, and hands a compact series to
 * datar. The two functions that take a line tell the observer first (when there is one), using the
 * last line number read from data_unit. They then echo the line through write_echo.
 */
#include "reformat/data_lines.h"

#include <algorithm>

#include "reformat/datar.h"
#include "reformat/read_observer.h"

namespace reformat {
namespace {

// Writes the whole line buffer, trailing blanks included, as one character value under
// format_text. The outcome goes to require.
void write_echo(ReaderContext& context, int unit, std::string_view format_text,
                const LineBuffer& line) {
  const format::Value values[] = {
      format::text_value(std::string_view(line.data(), line.size()))};
  require(context.runtime,
          format::write_formatted(context.runtime, unit, format_text, values));
}

}  // namespace

// line := id:a8 (col 9) year:i4 10 x value:i6
// A line that does not read so is a text line.
bool read_measurement_line(const ReaderContext& context, const LineBuffer& line,
                           MeasurementLine& out) {
  // The quick plain reading is tried only when fast_data_lines is set. A line it rejects still
  // gets the formatted internal read, which has the last word.
  return (context.format.fast_data_lines && read_plain_line(line, out)) ||
         read_line_internally(line, out, context.format);
}

void read_compact_series(ReaderContext& context, LineBuffer& line, SeriesId& id,
                         std::int32_t& first_year, std::int32_t& count,
                         std::span<float> values, int data_unit,
                         int echo_unit) {
  if (context.observer != nullptr) {
    context.observer->compact_opened(last_line_number(context, data_unit));
  }
  // The marked line has already been read. Stepping the unit back one record makes datar's first
  // read_line get that same line again.
  require(context.runtime, context.runtime.backspace_unit(data_unit));
  datar(context, line, count, values, first_year, data_unit);
  // datar replaces title with every line it reads before the header that does not start "n  ", so
  // the id is the first id.size() characters of the last such line.
  std::copy_n(line.begin(), id.size(), id.begin());
  if (echo_unit > 0) {
    write_echo(context, echo_unit, "(/t10,'title of data:  ',a/)", line);
  }
}

void take_text_line(ReaderContext& context, const LineBuffer& line,
                    int text_lines, int data_unit, int echo_unit) {
  if (context.observer != nullptr) {
    context.observer->text_line(last_line_number(context, data_unit), line,
                                text_lines);
  }
  // With k_most_text_lines at 25, the 25th text line is still taken and the 26th stops the run
  // with status 1.
  if (text_lines > k_most_text_lines) {
    context.runtime.stop_run("sbr trrw:  over 25 text lines", 1);
  }
  if (echo_unit > 0) {
    write_echo(context, echo_unit, "(/t10,'title of data: ',a/)", line);
  }
  // The console copy is written when the runtime speaks on the console or echo_text_lines is set,
  // independently of echo_unit.
  if (speaks_on_console(context.runtime) || context.echo_text_lines) {
    write_echo(context, io::k_console_unit, "(/'title of data:'/a)", line);
  }
}

}  // namespace reformat
