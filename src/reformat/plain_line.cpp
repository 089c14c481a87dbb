#include "reformat/plain_line.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "format/statements.h"

namespace reformat {
namespace {

// field := blanks [sign] blanks digits-and-blanks, or blanks only (zero)
// Integer input ignores every blank and tab; an empty field or a lone sign
// is zero. Returns false for anything else, which the internal read then
// judges.
bool read_plain_integer(const char* field, int width, std::int32_t& value) {
  bool has_sign = false;
  bool is_negative = false;
  bool has_digits = false;
  std::int32_t magnitude = 0;
  for (int i = 0; i < width; ++i) {
    const char c = field[i];
    if (c == ' ' || c == '\t') {
      continue;
    }
    if ((c == '+' || c == '-') && !has_sign && !has_digits) {
      has_sign = true;
      is_negative = c == '-';
      continue;
    }
    if (c < '0' || c > '9') {
      return false;
    }
    // At most six digits: no overflow.
    magnitude = magnitude * 10 + (c - '0');
    has_digits = true;
  }
  value = is_negative ? -magnitude : magnitude;
  return true;
}

// Eight bytes of a line, the first in the lowest byte.
std::uint64_t load_bytes(const char* at) {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, at, sizeof bytes);
  if constexpr (std::endian::native == std::endian::big) {
    bytes = __builtin_bswap64(bytes);
  }
  return bytes;
}

constexpr std::uint64_t every_byte(std::uint8_t byte) {
  return 0x0101010101010101u * byte;
}

// Digits and blanks in any order, or blanks only, read a word at a time:
// nearly every field of a data line. False for anything else (a sign, a
// tab, any other character), which read_plain_integer then takes; where
// both read a field they agree.
template <int width>
bool read_digits_field(const char* field, std::int32_t& value) {
  static_assert(width == 4 || width == 6);
  constexpr std::uint64_t k_mask = (std::uint64_t{1} << (8 * width)) - 1;
  constexpr std::uint64_t k_low7 = every_byte(0x7f);
  const std::uint64_t bytes = load_bytes(field) & k_mask;
  // A blank is 0x20, a digit 0x30 to 0x39: with 0x10 added a blank reads
  // as "0". The bytes that lack 0x10 must then be blanks.
  const std::uint64_t lacks_0x10 = ~bytes & every_byte(0x10) & k_mask;
  const std::uint64_t digits =
      (bytes | lacks_0x10) ^ (every_byte('0') & k_mask);
  const std::uint64_t is_no_digit =
      (((digits & k_low7) + every_byte(0x76)) | digits) & every_byte(0x80);
  const std::uint64_t blanks = (lacks_0x10 >> 4) * 0xff;
  if ((is_no_digit | (blanks & bytes & every_byte(0x0f))) != 0) {
    return false;
  }
  // Blanks before the first digit read as leading zeros. A blank after one
  // is skipped: the characters before it move up by one, and a zero goes in
  // front.
  std::uint64_t digits_closed = digits;
  const std::uint64_t later_blanks = blanks & (blanks + 1);
  for (std::uint64_t blank = later_blanks & every_byte(0x80); blank != 0;
       blank &= blank - 1) {
    const std::uint64_t first_byte_bit = (blank & (~blank + 1)) >> 7;
    const std::uint64_t before = first_byte_bit - 1;  // the bytes before it
    digits_closed = (digits_closed & ~(before | first_byte_bit * 0xff)) |
                    ((digits_closed & before) << 8);
  }
  // Pairs of digits, then the pairs together.
  const std::uint64_t pairs =
      (digits_closed * 10 + (digits_closed >> 8)) & 0x00ff00ff00ff00ffu;
  if constexpr (width == 4) {
    value = static_cast<std::int32_t>((pairs & 0xff) * 100 + (pairs >> 16));
  } else {
    value = static_cast<std::int32_t>(
        (pairs & 0xff) * 10000 + ((pairs >> 16) & 0xff) * 100 + (pairs >> 32));
  }
  return true;
}

template <int width>
bool read_field(const LineBuffer& line, std::size_t at, std::int32_t& value) {
  return read_digits_field<width>(line.data() + at, value) ||
         read_plain_integer(line.data() + at, width, value);
}

bool read_value_fields(const LineBuffer& line, MeasurementLine& out) {
  for (std::size_t j = 0; j < out.fields.size(); ++j) {
    if (!read_field<6>(line, 12 + 6 * j, out.fields[j])) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool read_plain_line(const LineBuffer& line, MeasurementLine& out) {
  if (!read_field<4>(line, 8, out.year) || !read_value_fields(line, out)) {
    return false;
  }
  std::copy_n(line.begin(), out.id.size(), out.id.begin());
  return true;
}

bool read_line_internally(const LineBuffer& line, MeasurementLine& out,
                          const format::Settings& settings) {
  std::array<format::Item, 12> items{};
  items[0] = format::character_item(out.id);
  items[1] = format::integer_item(out.year);
  for (std::size_t j = 0; j < out.fields.size(); ++j) {
    items[j + 2] = format::integer_item(out.fields[j]);
  }
  return static_cast<bool>(
      format::read_formatted(std::string_view(line.data(), line.size()),
                             "(a,t9,i4,10i6)", items, settings));
}

bool is_blank_line(const LineBuffer& line) {
  static_assert(std::tuple_size_v<LineBuffer> % 8 == 0);
  for (std::size_t at = 0; at < line.size(); at += 8) {
    if (load_bytes(line.data() + at) != every_byte(' ')) {
      return false;
    }
  }
  return true;
}

}  // namespace reformat
