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

// Blanks only, or blanks and then digits, read a word at a time: nearly
// every field of a data line. False for anything else (a sign, a blank
// after a digit, a tab, any other character), which read_plain_integer
// then takes; where both read a field they agree.
template <int width>
bool read_digits_field(const char* field, std::int32_t& value) {
  static_assert(width == 4 || width == 6);
  constexpr std::uint64_t k_mask = (std::uint64_t{1} << (8 * width)) - 1;
  const std::uint64_t bytes = load_bytes(field);
  const std::uint64_t not_blank = (bytes ^ every_byte(' ')) & k_mask;
  if (not_blank == 0) {
    value = 0;
    return true;
  }
  // The field's characters go to the top of the word, behind as many "0"s
  // as it has blanks in front and the word has bytes beyond it: eight
  // characters that must all be digits.
  const int blanks = std::countr_zero(not_blank) / 8;
  const std::uint64_t digits =
      (bytes << (64 - 8 * width)) | (every_byte('0') >> (8 * (width - blanks)));
  // Below '0' the subtraction sets a byte's top bit, above '9' (or from
  // 0x80 on) the addition does; a carry or borrow between bytes only comes
  // from a byte that is flagged itself.
  if ((((digits - every_byte('0')) | (digits + every_byte(0x46))) &
       every_byte(0x80)) != 0) {
    return false;
  }
  // Eight digits, the first in the lowest byte: pairs, then fours, then
  // the whole.
  std::uint64_t v = digits - every_byte('0');
  v = (v * 10 + (v >> 8)) & 0x00ff00ff00ff00ffu;
  v = (v * 100 + (v >> 16)) & 0x0000ffff0000ffffu;
  value = static_cast<std::int32_t>((v & 0xffff) * 10000 + (v >> 32));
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
