#include "reformat/finding_text.h"

#include <algorithm>
#include <cstring>

#include "format/fields.h"
#include "reformat/plain_line.h"
#include "reformat/series_table.h"

namespace reformat::finding_text {

std::string quoted(std::span<const char> text) {
  // The string starts as size+2 quote characters, and the text overwrites the middle, leaving one
  // quote at each end.
  std::string result(text.size() + 2, '\'');
  std::copy(text.begin(), text.end(), result.begin() + 1);
  return result;
}

std::string value_text(float value) {
  std::string text;
  // The requested width is 0, meaning the width the value needs. When even that fails, the value
  // is named only as "a huge value".
  if (!format::append_fixed_field(value, 0, 4, 0, true, false, text)) {
    text = "a huge value";
  }
  return text;
}

bool shows_as_asterisks(float value) {
  char field[7];
  // The quick F7.4 writer is tried first. When it does not take the value, the general fixed
  // writer at width 7 decides, and in either case any asterisk in the field counts.
  if (format::put_f74_field(value, field)) {
    return std::memchr(field, '*', sizeof field) != nullptr;
  }
  std::string text;
  (void)format::append_fixed_field(value, 7, 4, 0, false, false, text);
  return text.find('*') != std::string::npos;
}

bool holds_only_end_marks(const LineBuffer& line) {
  // '\x1a' is the Ctrl-Z character. A line of blanks alone also passes.
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return c == ' ' || c == '\x1a'; });
}

bool is_end_marker(std::int32_t v) {
  // Only the two end markers match; any other value, including 999 in thousandths, is a plain
  // value here.
  return v == k_end_hundredths || v == -9999;
}

bool is_blank_field(const LineBuffer& line, int n) {
  constexpr int k_first_column = 12;
  constexpr int k_width = 6;
  // Fields start after the 8-character id and 4-character year: field 0 covers characters 12 to
  // 17, and field 2 covers 24 to 29. n must keep start + 6 within the buffer.
  const auto start = line.begin() + k_first_column + k_width * n;
  return std::all_of(start, start + k_width, [](char c) { return c == ' '; });
}

std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      // Only the last joint reads " and ", so two items give "a and b". An empty list gives an
      // empty string.
      text += i + 1 == items.size() ? " and " : ", ";
    }
    text += items[i];
  }
  return text;
}

std::string years_text(const std::vector<std::int64_t>& years) {
  std::vector<std::string> runs;
  for (std::size_t i = 0; i < years.size();) {
    std::size_t last = i;
    // A run grows only while each year is exactly one more than the one before. A repeated year
    // starts a new run: {1901, 1902, 1902} gives "1901 to 1902 and 1902".
    while (last + 1 < years.size() && years[last + 1] == years[last] + 1) {
      ++last;
    }
    runs.push_back(
        std::to_string(years[i]) +
        (last > i ? " to " + std::to_string(years[last]) : std::string()));
    i = last + 1;
  }
  return listed(runs);
}

std::string plural(long n, std::string_view word) {
  // Only exactly 1 stays singular: "0 values", "1 value", "2 values".
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

Finding too_many_text_lines(long line, int text_lines, bool after_a_series,
                            const std::string& within) {
  // The count is printed with "th" after it, for example "26th". after_a_series chooses where the
  // counting started, and a non-empty within adds the series' name.
  return {line, Severity::error, "too-many-text-lines",
          "the " + std::to_string(text_lines) + "th text line since " +
              (after_a_series ? std::string("the last series ended")
                              : std::string("the start of the file")) +
              (within.empty() ? std::string() : ", within " + within) +
              ": a run stops here (\"sbr trrw:  over 25 text lines\")"};
}

Finding text_in_series(long line, const std::string& series) {
  return {line, Severity::warning, "text-in-series",
          "text line inside " + series +
              ": a run skips it, and any values on it are not read"};
}

Finding end_of_file_mark(long line) {
  return {line, Severity::note, "end-of-file-mark",
          "a line of Ctrl-Z, the old end-of-file mark: a run reads nothing "
          "from it"};
}

Finding compact_no_header(long line) {
  return {line, Severity::warning, "compact-no-header",
          "'#' in column 80 opens a compact series, but no header follows "
          "before the end of the file: a run skips every line after this one"};
}

Finding compact_fault(CompactEnd end, long line, std::int32_t count,
                      std::span<const char> id, long compact_line) {
  const std::string name = "compact series " + quoted(id) + " from line " +
                           std::to_string(compact_line);
  // Any end other than file_ended is worded as a value that fails the series' format.
  if (end == CompactEnd::file_ended) {
    return {line, Severity::error, "compact-error",
            "the file ends before the " + plural(count, "value") + " of " +
                name + " are read: a run shows the values not read as missing"};
  }
  return {line, Severity::error, "compact-error",
          "a value of " + name +
              " cannot be read under its format: a run shows it and the "
              "values after it as missing"};
}

Finding wide_value(long line, std::span<const char> id, float value) {
  return {line, Severity::warning, "wide-value",
          "series " + quoted(id) + " holds " + value_text(value) +
              ", too wide for the column file's 7 characters: it shows as "
              "asterisks, like a missing value"};
}

Finding mixed_markers(long line, std::span<const char> id, std::int32_t marker,
                      std::int32_t first_marker) {
  // Maps a marker to its unit word. Anything that is not k_end_hundredths is named as -9999.
  const auto unit = [](std::int32_t end) {
    return end == k_end_hundredths ? std::string("999 (hundredths)")
                                   : std::string("-9999 (thousandths)");
  };
  return {line, Severity::note, "mixed-markers",
          "series " + quoted(id) + " ends with " + unit(marker) +
              ", the series before it with " + unit(first_marker) +
              ": a run reads each in its own unit"};
}

Finding cr_line_ends() {
  return {1, Severity::warning, "cr-line-ends",
          "the file ends its lines with CR alone: a run reads the whole file "
          "as one line"};
}

void add_refusal(std::vector<Finding>& findings, std::int32_t series,
                 std::int32_t table_first_year, std::int32_t table_last_year) {
  // Refusal::none adds nothing, so a file a run accepts gives no finding here.
  switch (refusal_of(series, table_first_year, table_last_year)) {
    case Refusal::too_many_series:
      findings.push_back({0, Severity::error, "too-many-series",
                          "the file has " + std::to_string(series) +
                              " series: a run takes at most " +
                              std::to_string(k_table_columns) +
                              " and refuses the file"});
      break;
    case Refusal::span:
      findings.push_back(
          {0, Severity::error, "span",
           "the table of the file's series runs from " +
               std::to_string(table_first_year) + " to " +
               std::to_string(table_last_year) +
               " (it starts in 2000 at the latest): a run takes at most " +
               std::to_string(k_table_rows) + " years and refuses the file"});
      break;
    case Refusal::none:
      break;
  }
}

}  // namespace reformat::finding_text
