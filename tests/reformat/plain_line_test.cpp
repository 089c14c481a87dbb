/*
 * Checks that the plain line reader agrees with the internal read under default settings, for
 * chosen lines and for a million generated fields. check_line reads one blank-padded buffer both
 * ways. A line the plain reader accepts must also be data to the internal read, with the same
 * identifier, year and fields. A line it declines is not checked.
 */
#include "reformat/plain_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "format/statements.h"

namespace reformat {
namespace {

bool read_internally(const LineBuffer& line, MeasurementLine& out) {
  return read_line_internally(line, out, format::Settings{});
}

// Pads to the buffer's full size with blanks and cuts longer text, so columns past the text read
// as blank.
LineBuffer line_of(std::string_view text) {
  LineBuffer line;
  line.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), line.size()), line.begin());
  return line;
}

// Checks one line both ways.
void check_line(const LineBuffer& line) {
  MeasurementLine by_hand;
  const bool is_plain = read_plain_line(line, by_hand);
  MeasurementLine internal;
  const bool is_data = read_internally(line, internal);
  if (!is_plain) {
    return;  // left to the internal read
  }
  ASSERT_TRUE(is_data) << std::string_view(line.data(), line.size());
  EXPECT_EQ(internal.id, by_hand.id);
  EXPECT_EQ(internal.year, by_hand.year);
  ASSERT_EQ(internal.fields, by_hand.fields)
      << std::string_view(line.data(), line.size());
}

TEST(PlainLine, Lines) {
  const char* lines[] = {
      "abcdefgh1950   123  4567     0 99999   999",
      "abcdefgh-950  -123 -9999   +12  + 1 2   9 9",
      "abcdefgh1950 12 34   999999",
      "",
      "title of the data",
      "abcdefgh195a",
      "abcdefgh1950\t123",
      "abcdefgh1950   0999  0999 00999",
  };
  for (const char* text : lines) {
    check_line(line_of(text));
  }
}

// Every field of six characters drawn from blanks, digits, signs and
// characters close to them in the code table, in a value field and, cut
// to four, as the year.
TEST(PlainLine, EveryFieldFromCharactersNearDigits) {
  const char alphabet[] = {' ',  '0', '9', '-',    '+',
                           '\t', '/', ':', '\xb9', '\xba'};
  // Ten characters give 10^6 fields: n is written in base ten, lowest digit first, so n = 23 gives
  // '-', '9' and four blanks.
  constexpr int k_letters = sizeof alphabet;
  const std::string base =
      "abcdefgh1950     1     2     3     4     5     6     7     8     9    "
      "10";
  int fields = 1;
  for (int i = 0; i < 6; ++i) {
    fields *= k_letters;
  }
  for (int n = 0; n < fields; ++n) {
    std::string field;
    for (int i = 0, rest = n; i < 6; ++i, rest /= k_letters) {
      field.push_back(alphabet[rest % k_letters]);
    }
    std::string text = base;
    // Fields start at column 12, six wide, and n % 10 picks the one replaced; n = 23 replaces the
    // field at column 30.
    text.replace(12 + 6 * (n % 10), 6, field);
    check_line(line_of(text));
    if (n % 7 == 0) {
      text = base;
      text.replace(8, 4, field.substr(0, 4));
      check_line(line_of(text));
    }
    // Stops at the first fatal failure instead of reporting up to a million.
    if (::testing::Test::HasFatalFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace reformat
