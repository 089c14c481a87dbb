#include "format/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "format/fields.h"
#include "format/translate.h"
#include "format/walk.h"
#include "record_fixtures.h"

namespace format {
namespace {

constexpr std::int64_t k_longest = io::k_longest_record;

std::string integer_text(std::int32_t value, std::int32_t w, std::int32_t m,
                         bool sign_plus = false) {
  std::string out;
  append_integer_field(value, w, m, w == 0, sign_plus, out);
  return out;
}

TEST(IntegerField, Table) {
  struct Case {
    std::int32_t value;
    std::int32_t w;
    std::int32_t m;
    bool sign_plus;
    const char* field;
  };
  const Case cases[] = {
      {1950, 4, 1, false, "1950"},
      {7, 4, 1, false, "   7"},
      {-500, 4, 1, false, "-500"},
      {-1000, 4, 1, false, "****"},  // too wide: asterisks, never a failure
      {12345, 4, 1, false, "****"},
      {5, 4, 2, false, "  05"},  // minimum digits pad with zeros
      {0, 4, 0, false, "    "},  // no digits required: all blanks
      {0, 4, 1, false, "   0"},
      {-5, 4, 3, false, "-005"},
      {-5, 3, 3, false, "***"},
      {5, 4, 1, true, "  +5"},
      {0, 4, 1, true, "   0"},  // a plus sign only for 1 or more
      {9999, 4, 1, true, "****"},
      {INT32_MIN, 11, 1, false, "-2147483648"},
      {INT32_MAX, 12, 1, false, "  2147483647"},
      {42, 0, 1, false, "42"},  // I0: minimal width
      {-42, 0, 1, false, "-42"},
      {0, 0, 0, false, ""},
      {3, 12, 1, false, "           3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SCOPED_TRACE(c.w);
    EXPECT_EQ(c.field, integer_text(c.value, c.w, c.m, c.sign_plus));
  }
}

std::string fixed_text(float value, std::int32_t w, std::int32_t d,
                       std::int32_t k = 0, bool sign_plus = false) {
  std::string out;
  append_fixed_field(value, w, d, k, w == 0, sign_plus, out);
  return out;
}

TEST(FixedField, Table) {
  struct Case {
    float value;
    std::int32_t w;
    std::int32_t d;
    std::int32_t k;
    bool sign_plus;
    const char* field;
  };
  const Case cases[] = {
      {9.99996f, 7, 4, 0, false, "10.0000"},
      {0.00006f, 7, 4, 0, false, " 0.0001"},
      {0.00004f, 7, 4, 0, false, " 0.0000"},
      {99.99996f, 7, 4, 0, false, "*******"},
      {0.125f, 5, 2, 0, false, " 0.13"},  // ties away from zero
      {-0.125f, 5, 2, 0, false, "-0.13"},
      {1.23f, 7, 4, 0, false, " 1.2300"},
      {0.5f, 7, 4, 0, false, " 0.5000"},
      {-0.5f, 7, 4, 0, false, "-0.5000"},
      {-0.00004f, 7, 4, 0, false, " 0.0000"},  // no minus for a zero
      {12.3456f, 7, 4, 0, false, "12.3456"},
      {100.0f, 7, 4, 0, false, "*******"},
      {-10.0f, 7, 4, 0, false, "*******"},
      {-9.9999f, 7, 4, 0, false, "-9.9999"},
      {-999.9f, 7, 4, 0, false, "*******"},
      {0.0f, 7, 4, 0, false, " 0.0000"},
      {-0.0f, 7, 4, 0, false, " 0.0000"},
      {0.0f, 5, 4, 0, false, ".0000"},
      {0.0f, 4, 4, 0, false, "****"},
      {-0.00004f, 6, 4, 0, false, " .0000"},
      {0.00004f, 6, 4, 0, false, "0.0000"},
      {0.00004f, 5, 4, 0, false, ".0000"},
      {0.00004f, 4, 4, 0, false, "****"},
      {0.5f, 6, 4, 0, false, "0.5000"},
      {-0.5f, 6, 4, 0, false, "-.5000"},
      {-0.5f, 5, 4, 0, false, "*****"},
      {0.5f, 5, 4, 0, false, ".5000"},
      // d = 0.
      {0.4f, 3, 0, 0, false, " 0."},
      {-0.4f, 3, 0, 0, false, " 0."},
      {0.0f, 1, 0, 0, false, "."},
      {0.6f, 3, 0, 0, false, " 1."},
      {12.5f, 4, 0, 0, false, " 13."},
      {-12.5f, 4, 0, 0, false, "-13."},
      {-12.5f, 3, 0, 0, false, "***"},
      // SP sets a place aside for the sign.
      {1.5f, 6, 2, 0, true, " +1.50"},
      {1.5f, 4, 2, 0, true, "****"},
      {0.0f, 6, 2, 0, true, " +0.00"},
      {0.5f, 4, 2, 0, true, "+.50"},
      {0.001f, 6, 2, 0, true, "  0.00"},  // what rounds to zero has no sign
      // The scale factor moves the point; the digits stay.
      {1.5f, 8, 2, 2, false, "  150.00"},
      {1.5f, 7, 4, -1, false, " 0.1500"},
      {1.5f, 7, 4, -5, false, " 0.0000"},
      // At most seven significant digits; the rest print as zeros.
      {1.2345678f, 12, 8, 0, false, "  1.23456800"},
      {123456.7f, 10, 2, 0, false, " 123456.70"},
      {1e10f, 15, 1, 0, false, "  10000000000.0"},
      {3e10f, 15, 1, 0, false, "  30000000000.0"},  // the float is 30000001024
      {0.0f, 15, 6, 0, false, "       0.000000"},
      {3.4028235e38f, 7, 4, 0, false, "*******"},
      {1.4e-45f, 7, 4, 0, false, " 0.0000"},
      // Infinity and not-a-number.
      {INFINITY, 7, 4, 0, false, "    INF"},
      {-INFINITY, 7, 4, 0, false, "   -INF"},
      {INFINITY, 7, 4, 0, true, "   +INF"},
      {NAN, 7, 4, 0, false, "    NaN"},
      {INFINITY, 2, 1, 0, false, "**"},
      {-INFINITY, 3, 1, 0, false, "***"},
      // F0.d: minimal width.
      {1.5f, 0, 2, 0, false, "1.50"},
      {-0.25f, 0, 3, 0, false, "-0.250"},
      {0.0f, 0, 1, 0, false, "0.0"},
      {0.00001f, 0, 2, 0, false, "0.00"},
      {0.4f, 0, 0, 0, false, "0."},
      {-1234.5f, 0, 1, 0, false, "-1234.5"},
      {INFINITY, 0, 1, 0, false, "INF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.field, fixed_text(c.value, c.w, c.d, c.k, c.sign_plus));
  }
}

// An independent reading of a float under F7.4: the float's exact decimal
// expansion (its value is an integer times a power of two, so the expansion
// ends), rounded half away from zero at four places.
std::string exact_f74(float value) {
  int binary_exponent = 0;
  float fraction = std::frexp(std::fabs(value), &binary_exponent);
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 24));
  int power = binary_exponent - 24;  // |value| = mantissa * 2^power
  // Decimal digits, least significant first, of mantissa * 5^-power; the
  // value is that integer over 10^-power.
  std::vector<int> digits;
  for (std::uint64_t m = mantissa; m != 0; m /= 10) {
    digits.push_back(static_cast<int>(m % 10));
  }
  auto multiply = [&digits](int factor) {
    int carry = 0;
    for (int& digit : digits) {
      int product = digit * factor + carry;
      digit = product % 10;
      carry = product / 10;
    }
    while (carry != 0) {
      digits.push_back(carry % 10);
      carry /= 10;
    }
  };
  int places = 0;
  for (int i = power; i < 0; ++i) {
    multiply(5);
    ++places;
  }
  for (int i = 0; i < power; ++i) {
    multiply(2);
  }
  // Units of 0.0001, and the fifth decimal that decides the rounding.
  auto digit_at = [&](int place) {  // place 0: units, 1: first decimal
    int index = places - place;
    return index >= 0 && index < static_cast<int>(digits.size())
               ? digits[static_cast<std::size_t>(index)]
               : 0;
  };
  std::uint64_t units = 0;
  for (int place = -8; place <= 4; ++place) {
    units = units * 10 + static_cast<std::uint64_t>(digit_at(place));
  }
  if (digit_at(5) >= 5) {
    ++units;
  }
  if (units == 0) {
    return " 0.0000";  // what rounds to zero prints without a sign
  }
  std::string fraction_text = std::to_string(units % 10000);
  fraction_text.insert(0, 4 - fraction_text.size(), '0');
  std::string text = (value < 0 ? "-" : "") + std::to_string(units / 10000) +
                     "." + fraction_text;
  if (text.size() > 7) {
    return "*******";
  }
  return std::string(7 - text.size(), ' ') + text;
}

// Exact ties at four places are the odd multiples of 1/32; from 10 on, the
// stated digit generation divides by ten first, so there the two readings
// may part on a tie and such values are left to the hand-made rows.
bool is_comparable(float value) {
  double scaled = std::fabs(static_cast<double>(value)) * 32.0;
  bool is_tie = scaled == std::floor(scaled) && std::fmod(scaled, 2.0) == 1.0;
  return !(is_tie && std::fabs(value) >= 10.0f);
}

void check_around(std::int64_t units_times_two_plus_one, int& checked) {
  // The boundary (N + 1/2) * 10^-4 and the floats next to it.
  double boundary = static_cast<double>(units_times_two_plus_one) / 20000.0;
  float center = static_cast<float>(boundary);
  float below = center;
  float above = center;
  for (int step = 0; step < 3; ++step) {
    below = std::nextafter(below, 0.0f);
    above = std::nextafter(above, INFINITY);
  }
  float value = below;
  for (int i = 0; i < 7; ++i) {
    for (float signed_value : {value, -value}) {
      if (is_comparable(signed_value)) {
        ASSERT_EQ(exact_f74(signed_value), fixed_text(signed_value, 7, 4))
            << "value " << static_cast<double>(signed_value);
        ++checked;
      }
    }
    value = std::nextafter(value, INFINITY);
  }
}

TEST(FixedField, DenseF74AgainstExactExpansion) {
  // The method itself, on rows worked out by hand.
  EXPECT_EQ(" 0.0313", exact_f74(0.03125f));
  EXPECT_EQ("-0.0313", exact_f74(-0.03125f));
  EXPECT_EQ(" 0.0000", exact_f74(-0.00004f));
  EXPECT_EQ("10.0000", exact_f74(9.99996f));
  EXPECT_EQ("*******", exact_f74(-10.0f));
  int checked = 0;
  struct Range {
    std::int64_t first;
    std::int64_t last;
    std::int64_t stride;
  };
  const Range ranges[] = {
      {0, 3000, 1},          // below 0.3, below 0.0001 included
      {99900, 100100, 1},    // 9.99 to 10.01
      {999000, 1000000, 1},  // 99.9 to 100
      {0, 1000000, 97},      // a spread over all of 0 to 100
#ifdef REFORMAT_EXHAUSTIVE
      {0, 1000000, 1},
#endif
  };
  for (const Range& range : ranges) {
    for (std::int64_t n = range.first; n < range.last; n += range.stride) {
      check_around(2 * n + 1, checked);
      if (::testing::Test::HasFatalFailure()) {
        return;
      }
    }
  }
  EXPECT_GT(checked, 10000);
  // Values far below 0.0001, down to the smallest float.
  for (float tiny : {1e-5f, 4.9e-5f, 5.1e-5f, 1e-10f, 1e-30f, 1e-38f, 1e-45f}) {
    for (float v : {tiny, -tiny}) {
      EXPECT_EQ(exact_f74(v), fixed_text(v, 7, 4)) << static_cast<double>(v);
    }
  }
}

// Every 4093rd single-precision bit pattern: a spread of every kind of
// float, for a short way to meet the general rule on.
template <typename Check>
void for_spread_of_floats(const Check& check) {
  for (std::uint64_t pattern = 0; pattern < (std::uint64_t{1} << 32);
       pattern += 4093) {
    const auto bits = static_cast<std::uint32_t>(pattern);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    check(value, bits);
  }
}

// The short way of F7.4 against the general rule on a spread of bit
// patterns; the sweep over every float runs with REFORMAT_EXHAUSTIVE.
TEST(FixedField, F74ShortWayAsTheGeneralRule) {
  int compared = 0;
  for_spread_of_floats([&](float value, std::uint32_t bits) {
    char field[7];
    if (!put_f74_field(value, field)) {
      EXPECT_FALSE(std::isfinite(value));
      return;
    }
    ASSERT_EQ(fixed_text(value, 7, 4), std::string(field, 7))
        << "bits " << std::hex << bits;
    ++compared;
  });
  EXPECT_GT(compared, 1000000);
}

// The CSV's F0.4 by its short way: the general rule's text where it takes a
// value, and the values it leaves to that rule.
TEST(FixedField, CsvShortWayAsTheGeneralRule) {
  struct Case {
    float value;
    const char* text;  // nullptr: left to the general rule
  };
  const Case cases[] = {
      {0.0f, "0.0000"},
      {-0.0f, "0.0000"},
      {-0.00004f, "0.0000"},
      {0.00005f, "0.0000"},  // 4.99999987e-05
      {0.000051f, "0.0001"},
      {1.2f, "1.2000"},
      {-0.1f, "-0.1000"},
      {102.5f, "102.5000"},
      {-9.99995f, "-10.0000"},  // -9.99995041
      {999.99994f, "999.9999"},
      {1000.0f, nullptr},
      {-1234.5f, nullptr},
      {10.00005f, "10.0000"},
      {12.34565f, "12.3456"},
      {std::numeric_limits<float>::infinity(), nullptr},
      {std::numeric_limits<float>::quiet_NaN(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string short_way = "x";
    std::string rule = "x";
    (void)append_fixed_field(c.value, 0, 4, 0, true, false, rule);
    if (c.text == nullptr) {
      EXPECT_FALSE(append_f04_field(c.value, short_way));
      EXPECT_EQ("x", short_way);
      continue;
    }
    ASSERT_TRUE(append_f04_field(c.value, short_way));
    EXPECT_EQ(std::string("x") + c.text, short_way);
    EXPECT_EQ(rule, short_way);
  }
  // A spread of every kind of float, as the general rule writes them.
  int compared = 0;
  for_spread_of_floats([&](float value, std::uint32_t bits) {
    std::string short_way;
    if (!append_f04_field(value, short_way)) {
      return;
    }
    std::string rule;
    (void)append_fixed_field(value, 0, 4, 0, true, false, rule);
    ASSERT_EQ(rule, short_way) << "bits " << std::hex << bits;
    ++compared;
  });
  EXPECT_GT(compared, 500000);
}

struct WriteCase {
  const char* format;
  std::vector<Value> values;
  std::string records;  // each record then "\n", or "$" when kept open
};

// The records of a write, built apart and handed over; built in the
// sink's room, where it has one, they must be the same, and end the same.
std::string write_records(const char* format, const std::vector<Value>& values,
                          io::Outcome& outcome, const Settings& settings = {}) {
  FormatList list;
  EXPECT_EQ("", translate_format(format, list));
  testing::TextSink sink;
  outcome = write_with_format(sink, 19, list, values, settings);
  testing::RoomSink room;
  const io::Outcome in_room =
      write_with_format(room, 19, list, values, settings);
  EXPECT_EQ(sink.text, room.text) << "built in the sink's room";
  EXPECT_EQ(outcome.kind, in_room.kind);
  EXPECT_EQ(outcome.message, in_room.message);
  if (!settings.records_in_room) {
    EXPECT_EQ(0, room.records_in_room);
  } else if (!sink.text.empty()) {
    EXPECT_LT(0, room.records_in_room);
  }
  return sink.text;
}

TEST(WriteWithFormat, Records) {
  const std::string id1 = "abcdefgh";
  const std::string id2 = "12345678";
  const std::string title(80, 't');
  const WriteCase cases[] = {
      {"(13x,' enter last year =',$)",
       {},
       std::string(13, ' ') + " enter last year =$"},
      {"(/13x,'reformat only a common period?')",
       {},
       "\n" + std::string(13, ' ') + "reformat only a common period?\n"},
      {"40(' year  ',1000(1x,a8))",
       {text_value(id1), text_value(id2)},
       " year   abcdefgh 12345678\n"},
      // After the last value the trailing 2X adds no blanks.
      {"50(1x,i4,1000(2x,f7.4))",
       {integer_value(1950), real_value(1.23f), real_value(0.5f),
        real_value(-0.5f), real_value(-0.00004f), real_value(12.3456f),
        real_value(-999.9f)},
       " 1950   1.2300   0.5000  -0.5000   0.0000  12.3456  *******\n"},
      {"(/t10,'title of data:  ',a/)",
       {text_value(title)},
       "\n" + std::string(9, ' ') + "title of data:  " + title + "\n\n"},
      // Reversion without a group: each value on a record of its own.
      {"(a)", {text_value("a"), text_value("b"), text_value("c")}, "a\nb\nc\n"},
      {"(i4,3(i2))",
       {integer_value(1), integer_value(2), integer_value(3), integer_value(4),
        integer_value(5)},
       "   1 2 3 4\n 5\n"},
      // Positions: moves add no blanks by themselves; writes fill gaps.
      {"(a,5x)", {text_value("a")}, "a\n"},
      {"(a,5x,a)", {text_value("a"), text_value("b")}, "a     b\n"},
      {"(a,tl2,a)", {text_value("abcd"), text_value("XY")}, "abXY\n"},
      {"(a,t1,a)", {text_value("abc"), text_value("X")}, "Xbc\n"},
      {"(t5,a,t1,a)", {text_value("x"), text_value("y")}, "y   x\n"},
      {"(a,tl9,a)", {text_value("ab"), text_value("X")}, "Xb\n"},
      {"(a,t0,a)", {text_value("ab"), text_value("X")}, "Xb\n"},
      {"(a,tr2,a)", {text_value("a"), text_value("b")}, "a  b\n"},
      {"(3habc,2x,'d''e')", {}, "abc  d'e\n"},
      // A widths.
      {"(a5,a2,a)",
       {text_value("abc"), text_value("wxyz"), text_value("q")},
       "  abcwxq\n"},
      {"(a0)", {text_value("abc")}, "abc\n"},
      // Record ends: the statement always ends its current record.
      {"(3/)", {}, "\n\n\n\n"},
      {"(i4)", {}, "\n"},
      {"(i4/)", {integer_value(1)}, "   1\n\n"},
      {"(a,$)", {text_value("a")}, "a$"},
      {"(a,\\)", {text_value("a")}, "a$"},
      {"($,a/a)", {text_value("a"), text_value("b")}, "a$b$"},
      // Modes.
      {"(sp,i4,ss,i4,sp,i4,s,i4)",
       {integer_value(5), integer_value(5), integer_value(5), integer_value(5)},
       "  +5   5  +5   5\n"},
      {"(2p,f7.2,0p,f7.2)",
       {real_value(1.5f), real_value(1.5f)},
       " 150.00   1.50\n"},
      {"(bz,bn,:,i2)", {integer_value(1)}, " 1\n"},
      {"(i2,:,' never')", {integer_value(1)}, " 1\n"},
      {"(g10.3,l3,l,i)",
       {real_value(1.5f), Value{ItemKind::logical, 1, 0.0f, {}},
        Value{ItemKind::logical, 0, 0.0f, {}}, integer_value(7)},
       "     1.500  T F           7\n"},
      {"(f,a)", {real_value(2.5f), text_value("|")}, "       2.500000|\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.format);
    io::Outcome outcome;
    EXPECT_EQ(c.records, write_records(c.format, c.values, outcome));
    EXPECT_TRUE(outcome) << outcome.message;
  }
}

TEST(WriteWithFormat, Failures) {
  struct Case {
    const char* format;
    std::vector<Value> values;
    const char* records;  // written before the failure
    const char* failure;
  };
  const Case cases[] = {
      {"(i4)",
       {real_value(1.0f)},
       "",
       "Variable type or size does not match edit descriptor"},
      {"(f7.4)",
       {integer_value(1)},
       "",
       "Variable type or size does not match edit descriptor"},
      {"(a)",
       {integer_value(1)},
       "",
       "Variable type or size does not match edit descriptor"},
      {"(e10.3)",
       {real_value(1.0f)},
       "",
       "Variable type or size does not match edit descriptor"},
      {"(es10.3)",
       {text_value("abcd")},
       "",
       "Variable type or size does not match edit descriptor"},
      {"(z8)",
       {integer_value(1)},
       "",
       "Variable type or size does not match edit descriptor"},
      {"(i2,i2)",
       {integer_value(1), real_value(1.0f)},
       "",
       "Variable type or size does not match edit descriptor"},
      // A whole pass without a data descriptor while values remain.
      {"('x')", {integer_value(1)}, "", "Error in format string"},
      {"(i2,2('x'))",
       {integer_value(1), integer_value(2)},
       " 1xx\n",
       "Error in format string"},
      {"((((((((((((((((((((((i4))))))))))))))))))))))",
       {integer_value(1)},
       "",
       "Format group table overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    io::Outcome outcome;
    EXPECT_EQ(c.records, write_records(c.format, c.values, outcome));
    EXPECT_TRUE(outcome.is_failure());
    EXPECT_EQ(c.failure, outcome.message);
    EXPECT_EQ("WRITE", outcome.statement);
    EXPECT_EQ(19, outcome.unit);
  }
}

// A minimal-width field under a huge scale factor would pass any record.
TEST(FixedField, HugeScaleFactor) {
  std::string out = "x";
  EXPECT_FALSE(append_fixed_field(1.5f, 0, 2, 2147483647, true, false, out));
  EXPECT_EQ("x", out);
  // Digits before the point within the bound, the field past it.
  EXPECT_FALSE(append_fixed_field(-1.5f, 0, 21, 2147483630, true, false, out));
  EXPECT_EQ("x", out);
  // A field that no record of the statement may hold is never built.
  EXPECT_FALSE(append_fixed_field(1.5f, 0, 2, 100, true, false, out, 100));
  EXPECT_EQ("x", out);
  io::Outcome outcome;
  EXPECT_EQ("",
            write_records("(2147483647p,f0.2)", {real_value(1.5f)}, outcome));
  EXPECT_EQ("Buffer allocation failed", outcome.message);
  Settings settings;
  settings.limits.max_record_length = 1 << 16;
  EXPECT_EQ("", write_records("(2000000000p,f0.2)", {real_value(1.5f)}, outcome,
                              settings));
  EXPECT_EQ("Buffer allocation failed", outcome.message);
}

TEST(WriteWithFormat, RecordLengthLimit) {
  Settings settings;
  settings.limits.max_record_length = 10;
  io::Outcome outcome;
  EXPECT_EQ(
      "", write_records("(a)", {text_value("12345678901")}, outcome, settings));
  EXPECT_EQ("Buffer allocation failed", outcome.message);
  EXPECT_EQ("", write_records("(t11,a)", {text_value("1")}, outcome, settings));
  EXPECT_EQ("Buffer allocation failed", outcome.message);
  EXPECT_EQ("1234567890\n", write_records("(a)", {text_value("1234567890")},
                                          outcome, settings));
  EXPECT_TRUE(outcome);
  EXPECT_EQ("", write_records("(f7.4,i4)", {real_value(1.0f), integer_value(1)},
                              outcome, settings));
  EXPECT_EQ("Buffer allocation failed", outcome.message);
}

// A group of moves, literals and fields of their own width is written in a
// loop of its own; the records and the outcome are those of the general
// walk, whatever the group meets.
TEST(WriteWithFormat, PlainGroupsAsTheGeneralWalk) {
  const float inf = INFINITY;
  struct Case {
    const char* format;
    std::vector<Value> values;
    std::int64_t max_record_length;
    const char* records;  // with the loop; empty: only compared
  };
  const Case cases[] = {
      {"50(1x,i4,1000(2x,f7.4))",
       {integer_value(1950), real_value(1.23f), real_value(-999.9f),
        real_value(inf), real_value(NAN), real_value(-0.00004f)},
       k_longest,
       " 1950   1.2300  *******      INF      NaN   0.0000\n"},
      // Moves after the last field: no blanks at the end of the record.
      {"(3(f5.1,2x))",
       {real_value(1.0f), real_value(2.0f), real_value(3.0f), real_value(4.0f)},
       k_longest,
       "  1.0    2.0    3.0\n  4.0\n"},
      {"(2(1x,a3,'|'),i2)",
       {text_value("abcd"), text_value("z"), integer_value(7)},
       k_longest,
       " abc|   z| 7\n"},
      {"(2(i3,tr2,'x'))",
       {integer_value(1), integer_value(-22), integer_value(333),
        integer_value(4444)},
       k_longest,
       "  1  x-22  x\n333  x***  x\n"},
      {"(2(3(1x,i1)))",
       {integer_value(1), integer_value(2), integer_value(3), integer_value(4),
        integer_value(5), integer_value(6), integer_value(7)},
       k_longest,
       " 1 2 3 4 5 6\n 7\n"},
      // Scale factor and plus signs take the general F rule inside the loop.
      {"(1p,3(2x,f7.4))",
       {real_value(1.5f), real_value(-0.25f)},
       k_longest,
       ""},
      {"(sp,3(f7.4))", {real_value(1.5f), real_value(0.0f)}, k_longest, ""},
      // A value of another kind ends the statement where the walk meets it.
      {"(3(2x,f7.4))",
       {real_value(1.0f), integer_value(2), real_value(3.0f)},
       k_longest,
       ""},
      // A move to the left leaves the position inside the record.
      {"(a,tl3,2(1x,i2))",
       {text_value("abcdef"), integer_value(1), integer_value(2)},
       k_longest,
       ""},
      {"(2(1x,i2),$)", {integer_value(1), integer_value(2)}, k_longest, ""},
      {"(4(2x,f7.4))",
       {real_value(1.0f), real_value(2.0f), real_value(3.0f)},
       20,
       ""},
      {"(/2(1x,i2)/)",
       {integer_value(1), integer_value(2), integer_value(3)},
       k_longest,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Settings settings;
    settings.limits.max_record_length = c.max_record_length;
    io::Outcome fast;
    const std::string records =
        write_records(c.format, c.values, fast, settings);
    settings.fast_groups = false;
    io::Outcome general;
    EXPECT_EQ(write_records(c.format, c.values, general, settings), records);
    EXPECT_EQ(general.kind, fast.kind);
    EXPECT_EQ(general.message, fast.message);
    // F7.4's short way off as well: the general F rule writes every field.
    settings.fast_f74 = false;
    io::Outcome definition;
    EXPECT_EQ(write_records(c.format, c.values, definition, settings), records);
    EXPECT_EQ(definition.kind, fast.kind);
    if (*c.records != '\0') {
      EXPECT_EQ(c.records, records);
      EXPECT_TRUE(fast);
    }
  }
}

// A row of the column file for 1000 series is one record.
TEST(WriteWithFormat, LongRow) {
  std::vector<Value> values = {integer_value(2000)};
  for (int i = 0; i < 1000; ++i) {
    values.push_back(real_value(0.5f));
  }
  io::Outcome outcome;
  std::string records =
      write_records("50(1x,i4,1000(2x,f7.4))", values, outcome);
  EXPECT_TRUE(outcome);
  std::string expected = " 2000";
  for (int i = 0; i < 1000; ++i) {
    expected += "   0.5000";
  }
  EXPECT_EQ(expected + "\n", records);
}

// A sink failure ends the statement; the records before it stay written.
TEST(WriteWithFormat, SinkFailure) {
  class FailingSink : public RecordSink {
   public:
    io::Outcome write_record(std::string_view record, bool) override {
      if (written_++ > 0) {
        return io::Outcome::system_failure(28, "WRITE", 19);
      }
      text.append(record);
      return io::Outcome::completed();
    }
    std::string text;

   private:
    int written_ = 0;
  };
  FormatList list;
  ASSERT_EQ("", translate_format("(a/a/a)", list));
  FailingSink sink;
  const Value values[] = {text_value("a"), text_value("b"), text_value("c")};
  io::Outcome outcome = write_with_format(sink, 19, list, values, Settings{});
  EXPECT_EQ("a", sink.text);
  EXPECT_EQ(28, outcome.system_error);
}

TEST(WriteList, Records) {
  struct Case {
    std::vector<Value> values;
    const char* records;
  };
  const Case cases[] = {
      {{text_value(" ")}, "  \n"},
      {{text_value("ab"), text_value("cd")}, " abcd\n"},
      {{}, " \n"},
      {{integer_value(12), integer_value(-3)}, " 12 -3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    testing::TextSink sink;
    EXPECT_TRUE(write_list(sink, 6, c.values));
    EXPECT_EQ(c.records, sink.text);
  }
}

}  // namespace
}  // namespace format
