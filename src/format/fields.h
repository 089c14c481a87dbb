// The text of one field: Iw.m, and Fw.d by the digit rule (its first eight
// digits read exactly off the scaled value, rounded half away from zero),
// with F7.4's short way beside it; which values each data edit descriptor
// writes; and the text of a value under its descriptor, as a formatted write
// puts it into its record.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "format/items.h"
#include "format/walk.h"
#include "io/outcome.h"

namespace format {

// Iw.m (w 0: minimal width), appended to out.
void append_integer_field(std::int32_t value, std::int32_t w, std::int32_t m,
                          bool minimal, bool sign_plus, std::string& out);

// Fw.d of a single-precision value under scale factor k (minimal: F0.d),
// appended to out. False when a minimal-width field would be longer than
// `longest`, the longest record that may hold it (a huge scale factor); out
// is then unchanged.
bool append_fixed_field(float value, std::int32_t w, std::int32_t d,
                        std::int32_t k, bool minimal, bool sign_plus,
                        std::string& out,
                        std::int64_t longest = io::k_longest_record);

// "00" to "99": two digits at a time, one step per pair.
inline constexpr char k_digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

inline char* put_pair(char* p, std::uint32_t pair) {
  std::memcpy(p, k_digit_pairs + 2 * pair, 2);
  return p + 2;
}

// The bits of a single-precision value (std::bit_cast, which not every
// library this builds with has).
inline std::uint32_t float_bits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// "0000" to "9999": the four decimals of a fixed field in one step.
extern const std::array<char, 4 * 10000> k_four_digits;

inline char* put_four_digits(char* p, std::uint32_t four) {
  std::memcpy(p, k_four_digits.data() + 4 * four, 4);
  return p + 4;
}

// The whole part of a value below 1001 and the point after it, "0." to
// "1000.": its text first, as many characters as length counts.
struct WholeText {
  std::array<char, 7> text;
  std::uint8_t length;
};
extern const std::array<WholeText, 1001> k_whole_texts;

// The value of x (0 <= x < 100) rounded at the fourth place, in units of
// 10^-4, as the digit rule rounds it.
std::uint32_t f74_units(double x);

// The same units without the digit rule's division. Below 10 the scaled
// double is exact (a float times at most 10^6), so its digits are those of
// x * 10^4, itself exact, and rounding them half up is rounding that. From
// 10 on the rule reads the digits off x / 10, rounded to a double: it lies
// within 2^-50 of the exact quotient, while x * 10^4 lies a multiple of
// 2^-20 away from any rounding boundary unless it is on one. Only such an
// exact tie is left to the digit rule.
inline std::uint32_t f74_rounded(double x) {
  const double scaled = x * 1e4;
  const auto units = static_cast<std::uint32_t>(scaled + 0.5);
  if (x >= 10.0 && static_cast<double>(units) == scaled + 0.5) {
    return f74_units(x);
  }
  return units;
}

// F7.4 under scale factor 0 without plus signs, the one F field of the
// program's own statements, by its own short way: the same seven characters
// as append_fixed_field, written at field. False for infinity and NaN, which
// take the general rule.
inline bool put_f74_field(float value, char* field) {
  if (!std::isfinite(value)) {
    return false;
  }
  const bool negative = value < 0.0f;  // a negative zero is zero
  const double x = std::fabs(static_cast<double>(value));
  const std::uint32_t units = x < 100.0 ? f74_rounded(x) : 1000000;
  if (units == 0) {
    std::memcpy(field, " 0.0000", 7);  // no sign for what rounds to zero
    return true;
  }
  if (units >= (negative ? 100000u : 1000000u)) {
    std::memset(field, '*', 7);
    return true;
  }
  const std::uint32_t whole = units / 10000;
  const std::uint32_t fraction = units % 10000;
  put_pair(field, whole);
  if (negative) {
    field[0] = '-';
  } else if (whole < 10) {
    field[0] = ' ';
  }
  field[2] = '.';
  put_four_digits(field + 3, fraction);
  return true;
}

// F0.4 under scale factor 0 without plus signs, the CSV file's value, by a
// short way: the text of append_fixed_field(value, 0, 4, 0, true, false),
// written at p, which has room for k_f04_short_length characters; returns
// the end of the text. Below 1000 the digit rule keeps every digit up to
// the fourth decimal, so the text is the value rounded there, as F7.4's
// short way rounds it. Null, with nothing written, for what the short way
// leaves to the general rule: infinity, NaN, 1000 and more, and from 10 on
// a value exactly halfway between two texts.
inline constexpr int k_f04_short_length = 10;  // "-1000.0000" at most

inline char* put_f04_field(float value, char* p) {
  const double x = std::fabs(static_cast<double>(value));
  if (!(x < 1000.0)) {  // infinity and NaN too
    return nullptr;
  }
  const double scaled = x * 1e4;
  const auto units = static_cast<std::uint32_t>(scaled + 0.5);
  if (static_cast<double>(units) == scaled + 0.5 && x >= 10.0) {
    return nullptr;
  }
  // A sign goes in front unless the value rounds to zero: the minus is
  // stored either way and kept only then.
  *p = '-';
  p += (float_bits(value) >> 31) & (units != 0 ? 1u : 0u);
  const std::uint32_t whole = units / 10000;
  const WholeText& text = k_whole_texts[whole];
  std::memcpy(p, text.text.data(), text.text.size());
  return put_four_digits(p + text.length, units - whole * 10000);
}

// The same, appended to out; false, with out unchanged, where the short way
// leaves the value to the general rule.
inline bool append_f04_field(float value, std::string& out) {
  char text[k_f04_short_length];
  const char* end = put_f04_field(value, text);
  if (end == nullptr) {
    return false;
  }
  out.append(text, static_cast<std::size_t>(end - text));
  return true;
}

// Whether F7.4 under the walk's settings may take the short way.
inline bool is_plain_f74(std::int32_t w, std::int32_t d, const Walk& walk) {
  return w == 7 && d == 4 && walk.scale_factor() == 0 && !walk.sign_plus();
}

// Whether a descriptor of this kind writes a value of that kind: I an
// integer or logical, F and G a real, A a character, L a logical or
// integer. A write meets any other pair as a type mismatch.
bool value_suits(DataKind descriptor, ItemKind value);

// The text of a value that suits its descriptor, appended to out: an A
// field cut to its width or right-justified in it, the others by their
// rules, F7.4 by its short way when fast_f74 allows. False when a
// minimal-width F field would be longer than `longest`; out is then
// unchanged.
bool append_field(const Descriptor& descriptor, const Value& value,
                  const Walk& walk, bool fast_f74, std::int64_t longest,
                  std::string& out);

}  // namespace format
