// The words of the file check, shared by its two readings (the classic one
// and the reading by line): how a finding names series, values and years,
// and the findings that both readings report alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reformat/check.h"
#include "reformat/read_observer.h"
#include "reformat/reader_context.h"

namespace reformat::finding_text {

std::string quoted(std::span<const char> text);
// The value as F editing writes it at the width it needs, four decimals.
std::string value_text(float value);
// True when the column file's F7.4 field shows the value as asterisks.
bool shows_as_asterisks(float value);
// A line of blanks and Ctrl-Z, the old end-of-file mark, only.
bool holds_only_end_marks(const LineBuffer& line);
bool is_end_marker(std::int32_t v);
// True when value field n (from 0) of the line holds blanks only: the
// readers give it as a zero, like a field that holds one.
bool is_blank_field(const LineBuffer& line, int n);
std::string plural(long n, std::string_view word);
// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items);
// Years in rising order as runs: "1950, 1952 and 1955 to 1959".
std::string years_text(const std::vector<std::int64_t>& years);

// `within` names the series the line stands in, or is empty.
Finding too_many_text_lines(long line, int text_lines, bool after_a_series,
                            const std::string& within);
Finding text_in_series(long line, const std::string& series);
Finding end_of_file_mark(long line);
Finding compact_no_header(long line);
Finding compact_fault(CompactEnd end, long line, std::int32_t count,
                      std::span<const char> id, long compact_line);
Finding wide_value(long line, std::span<const char> id, float value);
// A marker is 999 (hundredths) or -9999 (thousandths).
Finding mixed_markers(long line, std::span<const char> id, std::int32_t marker,
                      std::int32_t first_marker);
Finding cr_line_ends();
// The refusal of a run, if the series and span give one.
void add_refusal(std::vector<Finding>& findings, std::int32_t series,
                 std::int32_t table_first_year, std::int32_t table_last_year);

}  // namespace reformat::finding_text
