#include "reformat/trrw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "reformat/plain_line.h"
#include "reformat/read_observer.h"

namespace reformat {
namespace {

constexpr std::string_view k_measurement_write = "(a8,i4,10i6)";
constexpr std::int32_t k_end_thousandths = -9999;

// line := id:a8 (col 9) year:i4 10 x value:i6
// A line that does not read so is a text line.
bool read_measurement_line(const ReaderContext& context, const LineBuffer& line,
                           MeasurementLine& out) {
  return (context.format.fast_data_lines && read_plain_line(line, out)) ||
         read_line_internally(line, out, context.format);
}

void write_echo(ReaderContext& context, int unit, std::string_view format_text,
                const LineBuffer& line) {
  const format::Value values[] = {
      format::text_value(std::string_view(line.data(), line.size()))};
  require(context.runtime,
          format::write_formatted(context.runtime, unit, format_text, values));
}

// Nearest integer, halves away from zero; values beyond 32 bits (and NaN)
// come out as the extreme integers, which no six-column field can show.
std::int32_t nearest_integer(float value) {
  constexpr float k_limit = 2147483648.0f;
  if (std::isnan(value)) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (value >= k_limit) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value < -k_limit) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(std::lround(value));
}

// What a data line did to the series: more values may follow, or the end
// marker returned closed it.
constexpr std::int32_t k_more_values = 0;

std::int32_t take_values(const MeasurementLine& line, int value_fields,
                         std::int32_t& count, std::span<float> values) {
  // The usual line holds no end marker and fits the array: its values go
  // in at one stretch.
  bool has_marker = false;
  for (int j = 0; j < value_fields; ++j) {
    const std::int32_t v = line.fields[static_cast<std::size_t>(j)];
    has_marker = has_marker || v == k_end_thousandths || v == k_end_hundredths;
  }
  const auto first = static_cast<std::size_t>(count);
  if (!has_marker &&
      first + static_cast<std::size_t>(value_fields) <= values.size()) {
    for (int j = 0; j < value_fields; ++j) {
      values[first + static_cast<std::size_t>(j)] =
          static_cast<float>(line.fields[static_cast<std::size_t>(j)]) * 0.01f;
    }
    count += value_fields;
    return k_more_values;
  }
  for (int j = 0; j < value_fields; ++j) {
    const std::int32_t v = line.fields[static_cast<std::size_t>(j)];
    if (v == k_end_thousandths) {
      const std::size_t stored =
          std::min(static_cast<std::size_t>(count), values.size());
      for (std::size_t i = 0; i < stored; ++i) {
        values[i] = values[i] * 0.1f;
      }
      return v;
    }
    if (v == k_end_hundredths) {
      return v;
    }
    ++count;
    // count goes on past the array, so that the span check sees the whole
    // series; the values themselves are not stored there.
    if (static_cast<std::size_t>(count) <= values.size()) {
      values[static_cast<std::size_t>(count - 1)] =
          static_cast<float>(v) * 0.01f;
    }
  }
  return k_more_values;
}

// A line marked '#' in column 80 opens a series of the compact layout:
// datar reads it from that line on, and the line names the series.
void read_compact_series(ReaderContext& context, LineBuffer& line, SeriesId& id,
                         std::int32_t& first_year, std::int32_t& count,
                         std::span<float> values, int data_unit,
                         int echo_unit) {
  if (context.observer != nullptr) {
    context.observer->compact_opened(last_line_number(context, data_unit));
  }
  require(context.runtime, context.runtime.backspace_unit(data_unit));
  datar(context, line, count, values, first_year, data_unit);
  std::copy_n(line.begin(), id.size(), id.begin());
  if (echo_unit > 0) {
    write_echo(context, echo_unit, "(/t10,'title of data:  ',a/)", line);
  }
}

// A line that is no data line is a title: echoed, and counted, for a
// series may not have more than k_most_text_lines of them.
void take_text_line(ReaderContext& context, const LineBuffer& line,
                    int text_lines, int data_unit, int echo_unit) {
  if (context.observer != nullptr) {
    context.observer->text_line(last_line_number(context, data_unit), line,
                                text_lines);
  }
  if (text_lines > k_most_text_lines) {
    context.runtime.stop_run("sbr trrw:  over 25 text lines", 1);
  }
  if (echo_unit > 0) {
    write_echo(context, echo_unit, "(/t10,'title of data: ',a/)", line);
  }
  if (speaks_on_console(context.runtime) || context.echo_text_lines) {
    write_echo(context, io::k_console_unit, "(/'title of data:'/a)", line);
  }
}

void read_series(ReaderContext& context, SeriesId& id, std::int32_t& first_year,
                 std::int32_t& count, std::span<float> values,
                 std::int32_t& series_no, std::int32_t data_unit,
                 std::int32_t echo_unit) {
  count = 0;
  int data_lines = 0;
  int text_lines = 0;
  series_no = std::max(series_no, std::int32_t{0}) + 1;
  LineBuffer line;
  MeasurementLine fields;
  ReadObserver* const observer = context.observer;
  for (;;) {
    if (!read_line(context, data_unit, line)) {
      if (observer != nullptr) {
        observer->file_ended();
      }
      count = k_no_series;
      series_no = k_no_series;
      return;
    }
    // A blank line carries nothing: it neither starts a series nor adds
    // values to one.
    if (is_blank_line(line)) {
      continue;
    }
    if (count == 0 && line[79] == '#') {
      read_compact_series(context, line, id, first_year, count, values,
                          data_unit, echo_unit);
      return;
    }
    if (!read_measurement_line(context, line, fields)) {
      take_text_line(context, line, ++text_lines, data_unit, echo_unit);
      continue;
    }
    ++data_lines;
    int value_fields = 10;
    if (data_lines == 1) {
      id = fields.id;
      first_year = fields.year;
      value_fields = 11 - decade_slot(fields.year);
    }
    if (observer != nullptr) {
      observer->data_line(last_line_number(context, data_unit), line, fields,
                          value_fields, count);
    }
    const std::int32_t marker =
        take_values(fields, value_fields, count, values);
    if (marker != k_more_values) {
      if (observer != nullptr) {
        observer->end_marker(marker);
      }
      return;
    }
  }
}

void write_series(ReaderContext& context, const SeriesId& id,
                  std::int32_t first_year, std::int32_t count,
                  std::span<const float> values, std::int32_t data_unit) {
  const std::int32_t written =
      std::min(count, static_cast<std::int32_t>(values.size()));
  if (written < 1) {
    return;
  }
  std::array<format::Value, 12> line{};
  line[0] = format::text_value(std::string_view(id.data(), id.size()));
  std::int32_t line_year = first_year;
  int value_fields = 11 - decade_slot(first_year);
  std::int32_t k = 0;
  for (bool is_end = false; !is_end;) {
    int used = 0;
    for (int j = 1; j <= value_fields; ++j) {
      ++k;
      std::int32_t field = 0;
      if (k > written) {
        field = k_end_thousandths;
        is_end = true;
      } else {
        field =
            nearest_integer(values[static_cast<std::size_t>(k - 1)] * 1000.0f);
      }
      line[static_cast<std::size_t>(j + 1)] = format::integer_value(field);
      used = j;
      if (is_end) {
        break;
      }
    }
    line[1] = format::integer_value(line_year);
    require(context.runtime,
            format::write_formatted(
                context.runtime, data_unit, k_measurement_write,
                std::span<const format::Value>(
                    line.data(), static_cast<std::size_t>(used + 2)),
                context.format));
    line_year += used;
    value_fields = 10;
  }
}

}  // namespace

void trrw_read(ReaderContext& context, SeriesId& id, std::int32_t& first_year,
               std::int32_t& count, std::span<float> values,
               std::int32_t& series_no, int data_unit, int echo_unit) {
  read_series(context, id, first_year, count, values, series_no, data_unit,
              echo_unit);
}

void trrw_write(ReaderContext& context, const SeriesId& id,
                std::int32_t first_year, std::int32_t count,
                std::span<const float> values, int data_unit) {
  write_series(context, id, first_year, count, values, data_unit);
}

}  // namespace reformat
