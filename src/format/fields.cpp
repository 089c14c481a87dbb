#include "format/fields.h"

#include <algorithm>
#include <string_view>

#include "format/powers.h"

namespace format {

constexpr std::array<char, 4 * 10000> k_four_digits = [] {
  std::array<char, 4 * 10000> digits{};
  for (std::size_t i = 0; i < 10000; ++i) {
    std::size_t n = i;
    for (std::size_t at = 4; at-- > 0; n /= 10) {
      digits[4 * i + at] = static_cast<char>('0' + n % 10);
    }
  }
  return digits;
}();

constexpr std::array<WholeText, 1001> k_whole_texts = [] {
  std::array<WholeText, 1001> texts{};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    char reversed[4] = {};
    std::size_t length = 0;
    std::size_t n = i;
    do {
      reversed[length++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    for (std::size_t at = 0; at < length; ++at) {
      texts[i].text[at] = reversed[length - 1 - at];
    }
    texts[i].text[length] = '.';
    texts[i].length = static_cast<std::uint8_t>(length + 1);
  }
  return texts;
}();

namespace {

// The eight leading decimal digits of a positive value and the decimal
// exponent E of the first one (the first digit stands for 10^(E-1)).
struct Digits {
  std::uint8_t digit[8];
  std::int64_t exponent;  // wide enough for any scale factor
};

// 10^0 to 10^22 are exact doubles; the rare scale beyond takes the table.
constexpr double k_exact_powers[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double ten_to(int n) { return n < 23 ? k_exact_powers[n] : power_of_ten(n); }

// A positive normal x scaled into [1, 10): x / 10^q or x * 10^-q in double
// precision with rounding to nearest, q from the binary exponent and then
// set right by one step where that estimate was one too low.
double scale_to_first_digit(double x, int& q) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  int e2 = static_cast<int>(bits >> 52) - 1023;
  q = (e2 * 1233) >> 12;  // floor(e2 * 1233 / 4096)
  double s = x;
  if (q > 0) {
    s = x / ten_to(q);
  } else if (q < 0) {
    s = x * ten_to(-q);
  }
  if (s >= 10.0) {
    s /= 10.0;
    ++q;
  }
  if (s < 1.0) {  // guards the estimate of q; floats never reach it
    s *= 10.0;
    --q;
  }
  return s;
}

constexpr int k_fraction_bits = 52;
constexpr std::uint64_t k_one = std::uint64_t{1} << k_fraction_bits;

// 1 <= s < 10: its binary exponent is 0 to 3, so its mantissa shifted by
// that exponent is s in units of 2^-52, exactly.
std::uint64_t fixed_point(double s) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &s, sizeof bits);
  int shift = static_cast<int>(bits >> 52) - 1023;
  return ((bits & (k_one - 1)) | k_one) << shift;
}

// The digits are read off the scaled double exactly: s is held as an integer
// count of 2^-52, so taking each digit and multiplying the rest by ten loses
// nothing.
void generate_digits(double x, Digits& out) {
  // x comes from a float, so it is a normal double.
  int q = 0;
  std::uint64_t scaled = fixed_point(scale_to_first_digit(x, q));
  for (std::uint8_t& digit : out.digit) {
    digit = static_cast<std::uint8_t>(scaled >> k_fraction_bits);
    scaled = (scaled & (k_one - 1)) * 10;
  }
  out.exponent = q + 1;
}

// Rounds to n digits (rounding digit min(n + 1, 8)), ties away from zero.
// Returns false when nothing is left: the value rounds to zero.
bool round_digits(Digits& digits, std::int64_t n) {
  if (n < 0) {
    return false;
  }
  int round_at = static_cast<int>(std::min<std::int64_t>(n + 1, 8)) - 1;
  bool up = digits.digit[round_at] >= 5;
  for (int i = round_at; i < 8; ++i) {
    digits.digit[i] = 0;
  }
  if (!up) {
    return n > 0;
  }
  int i = round_at - 1;
  while (i >= 0 && digits.digit[i] == 9) {
    digits.digit[i--] = 0;
  }
  if (i >= 0) {
    ++digits.digit[i];
  } else {
    // A carry out of the first digit, or n = 0: "1" followed by zeros.
    digits.digit[0] = 1;
    std::fill(digits.digit + 1, digits.digit + 8, std::uint8_t{0});
    ++digits.exponent;
  }
  return true;
}

// Digits first to first + count - 1 (counting from 1) as printed: beyond the
// seventh, zeros.
char* put_digits(char* p, const Digits& digits, std::int64_t first,
                 std::int64_t count) {
  for (std::int64_t i = first; i < first + count; ++i) {
    *p++ = i <= 7 ? static_cast<char>('0' + digits.digit[i - 1]) : '0';
  }
  return p;
}

char* fill(char* p, std::int64_t count, char c) {
  std::memset(p, c, static_cast<std::size_t>(count));
  return p + count;
}

// Makes room for length more characters at the end of out.
char* extend(std::string& out, std::int64_t length) {
  std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(length));
  return out.data() + at;
}

void append_stars(std::int32_t w, std::string& out) {
  out.append(static_cast<std::size_t>(w), '*');
}

// Right-justifies text of length n in w, or w asterisks when it is longer.
void append_justified(std::string_view text, std::int32_t w, bool minimal,
                      std::string& out) {
  if (minimal) {
    out.append(text);
  } else if (text.size() > static_cast<std::size_t>(w)) {
    append_stars(w, out);
  } else {
    out.append(static_cast<std::size_t>(w) - text.size(), ' ');
    out.append(text);
  }
}

void append_special(float value, std::int32_t w, bool minimal, bool sign_plus,
                    std::string& out) {
  char text[4];
  std::size_t n = 0;
  bool negative = std::signbit(value) && std::isinf(value);
  if (negative || sign_plus) {
    text[n++] = negative ? '-' : '+';
  }
  std::memcpy(text + n, std::isinf(value) ? "INF" : "NaN", 3);
  append_justified({text, n + 3}, w, minimal, out);
}

// The text of an F field in its longest form, and which of its parts may go
// when the width is short.
struct FixedText {
  std::int64_t length = 0;
  bool has_zero = false;   // a "0" before the point that may be dropped
  bool has_blank = false;  // a leading blank kept for a sign not printed
};

// How a text fits its field: the blanks before it and the parts it keeps,
// or asterisks.
struct Fit {
  bool is_stars = false;
  std::int64_t blanks = 0;
  bool keeps_zero = false;
  bool keeps_blank = false;
};

// A text too long for w first drops its zero before the point, then its
// leading blank; still too long, the field is w asterisks. A minimal width
// takes the text without the leading blank and puts nothing before it.
Fit fit_fixed_text(const FixedText& text, std::int32_t w, bool minimal) {
  Fit fit{false, 0, text.has_zero, text.has_blank && !minimal};
  if (minimal) {
    return fit;
  }
  std::int64_t length = text.length;
  if (length > w && fit.keeps_zero) {
    fit.keeps_zero = false;
    --length;
  }
  if (length > w && fit.keeps_blank) {
    fit.keeps_blank = false;
    --length;
  }
  fit.is_stars = length > w;
  fit.blanks = w - length;
  return fit;
}

// Appends the blanks of a fitting text and makes room for the text; null
// when the field is asterisks, which are then appended.
char* start_fixed_field(const FixedText& text, const Fit& fit, std::int32_t w,
                        std::string& out) {
  if (fit.is_stars) {
    append_stars(w, out);
    return nullptr;
  }
  std::int64_t length = text.length - (text.has_zero && !fit.keeps_zero) -
                        (text.has_blank && !fit.keeps_blank);
  char* p = extend(out, fit.blanks + length);
  p = fill(p, fit.blanks, ' ');
  if (fit.keeps_blank) {
    *p++ = ' ';
  }
  return p;
}

// "0." and d zeros, with no sign at all: what rounds to zero. With digits
// after the point, the place set aside for a sign stays blank.
void append_zero_text(std::int32_t w, std::int32_t d, bool has_sign,
                      bool minimal, std::string& out) {
  FixedText text{2 + d, true, d > 0 && has_sign};
  text.length += text.has_blank;
  const Fit fit = fit_fixed_text(text, w, minimal);
  if (char* p = start_fixed_field(text, fit, w, out)) {
    if (fit.keeps_zero) {
      *p++ = '0';
    }
    *p++ = '.';
    fill(p, d, '0');
  }
}

// 1 or more (E >= 1): the sign, E digits, the point and d digits.
void append_whole_text(const Digits& digits, std::int32_t w, std::int32_t d,
                       char sign, bool minimal, std::string& out) {
  const std::int64_t e = digits.exponent;
  const bool has_sign = sign != 0;
  const FixedText text{has_sign + e + 1 + d, false, false};
  const Fit fit = fit_fixed_text(text, w, minimal);
  if (char* p = start_fixed_field(text, fit, w, out)) {
    if (has_sign) {
      *p++ = sign;
    }
    p = put_digits(p, digits, 1, e);
    *p++ = '.';
    put_digits(p, digits, e + 1, d);
  }
}

// Below 1, zero included (E <= 0 and E + d >= 1): the sign, "0" where it
// fits, the point, -E zeros and the digits after them.
void append_fraction_text(const Digits* digits, std::int64_t e, std::int32_t w,
                          std::int32_t d, char sign, bool minimal,
                          std::string& out) {
  const bool has_sign = sign != 0;
  const FixedText text{has_sign + 2 + d, true, false};
  const Fit fit = fit_fixed_text(text, w, minimal);
  if (char* p = start_fixed_field(text, fit, w, out)) {
    if (has_sign) {
      *p++ = sign;
    }
    if (fit.keeps_zero) {
      *p++ = '0';
    }
    *p++ = '.';
    p = fill(p, -e, '0');
    if (digits == nullptr) {
      fill(p, d + e, '0');
    } else {
      put_digits(p, *digits, 1, d + e);
    }
  }
}

}  // namespace

std::uint32_t f74_units(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  if (((static_cast<int>(bits >> 52) - 1023) * 1233) >> 12 < -6) {
    return 0;  // no digit reaches the fourth place, nor rounds into it
  }
  int q = 0;
  const std::uint64_t s = fixed_point(scale_to_first_digit(x, q));
  const int digits = q + 5;  // d + E, with E = q + 1
  if (digits < 0) {
    return 0;
  }
  if (digits == 0) {
    return s >= 5 * k_one ? 1 : 0;  // the first digit rounds
  }
  // floor(s * 10^(digits-1) + 1/2), in two halves so that nothing overflows.
  constexpr std::uint64_t k_powers[] = {1, 10, 100, 1000, 10000, 100000};
  const std::uint64_t power = k_powers[digits - 1];
  const std::uint64_t high = (s >> 20) * power;
  const std::uint64_t low = (s & ((1u << 20) - 1)) * power + (k_one >> 1);
  return static_cast<std::uint32_t>((high + (low >> 20)) >> 32);
}

void append_integer_field(std::int32_t value, std::int32_t w, std::int32_t m,
                          bool minimal, bool sign_plus, std::string& out) {
  char text[160];
  char* end = text + sizeof text;
  char* p = end;
  auto magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    magnitude = 0u - magnitude;
  }
  while (magnitude >= 100) {
    p -= 2;
    put_pair(p, magnitude % 100);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    p -= 2;
    put_pair(p, magnitude);
  } else if (magnitude != 0) {
    *--p = static_cast<char>('0' + magnitude);
  }
  while (end - p < m) {
    *--p = '0';
  }
  if (value < 0) {
    *--p = '-';
  } else if (sign_plus && value >= 1) {
    *--p = '+';
  }
  append_justified({p, static_cast<std::size_t>(end - p)}, w, minimal, out);
}

bool append_fixed_field(float value, std::int32_t w, std::int32_t d,
                        std::int32_t k, bool minimal, bool sign_plus,
                        std::string& out, std::int64_t longest) {
  if (std::isnan(value) || std::isinf(value)) {
    append_special(value, w, minimal, sign_plus, out);
    return true;
  }
  const bool negative = value < 0.0f;  // a negative zero is zero
  const char sign = negative ? '-' : sign_plus ? '+' : 0;
  const double x = std::fabs(static_cast<double>(value));
  if (x == 0.0) {
    if (d == 0) {
      append_zero_text(w, d, sign != 0, minimal, out);
    } else {
      append_fraction_text(nullptr, 0, w, d, sign, minimal, out);
    }
    return true;
  }
  Digits digits{};
  generate_digits(x, digits);
  digits.exponent += k;
  const bool rounds_to_zero = !round_digits(digits, d + digits.exponent);
  const std::int64_t e = digits.exponent;
  if (rounds_to_zero || (d == 0 && e <= 0)) {
    append_zero_text(w, d, sign != 0, minimal, out);
  } else if (e >= 1) {
    // The whole field counts, its sign, point and decimals too.
    if (minimal && std::int64_t{sign != 0} + e + 1 + d > longest) {
      return false;
    }
    append_whole_text(digits, w, d, sign, minimal, out);
  } else {
    append_fraction_text(&digits, e, w, d, sign, minimal, out);
  }
  return true;
}

bool value_suits(DataKind descriptor, ItemKind value) {
  switch (descriptor) {
    case DataKind::integer:
    case DataKind::logical:
      return value == ItemKind::integer || value == ItemKind::logical;
    case DataKind::fixed:
    case DataKind::general:
      return value == ItemKind::real;
    case DataKind::character:
      return value == ItemKind::character;
    default:
      return false;
  }
}

bool append_field(const Descriptor& descriptor, const Value& value,
                  const Walk& walk, bool fast_f74, std::int64_t longest,
                  std::string& out) {
  switch (descriptor.kind) {
    case DataKind::integer:
      append_integer_field(value.integer, descriptor.w, descriptor.d,
                           descriptor.w == 0, walk.sign_plus(), out);
      return true;
    case DataKind::fixed:
    case DataKind::general:
      if (fast_f74 && is_plain_f74(descriptor.w, descriptor.d, walk)) {
        char field[7];
        if (put_f74_field(value.real, field)) {
          out.append(field, sizeof field);
          return true;
        }
      }
      return append_fixed_field(value.real, descriptor.w, descriptor.d,
                                walk.scale_factor(), descriptor.w == 0,
                                walk.sign_plus(), out, longest);
    case DataKind::logical:
      out.append(static_cast<std::size_t>(descriptor.w - 1), ' ');
      out.push_back(value.integer != 0 ? 'T' : 'F');
      return true;
    default: {  // character
      const auto w = static_cast<std::size_t>(descriptor.w);
      const std::string_view text = value.text;
      if (!descriptor.has_width || w <= text.size()) {
        out.append(descriptor.has_width ? text.substr(0, w) : text);
      } else {
        out.append(w - text.size(), ' ');
        out.append(text);
      }
      return true;
    }
  }
}

}  // namespace format
