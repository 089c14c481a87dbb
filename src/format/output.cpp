#include "format/output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "format/messages.h"
#include "format/powers.h"
#include "format/walk.h"

namespace format {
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

// "00" to "99": two digits at a time, one step per pair.
constexpr char k_digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

char* put_pair(char* p, std::uint32_t pair) {
  std::memcpy(p, k_digit_pairs + 2 * pair, 2);
  return p + 2;
}

// The value of x rounded at the fourth place, in units of 10^-4, as the
// digit rule rounds it: on the digits of the scaled double, ties away from
// zero. x is below 100, so at most six digits count and the seven-digit
// limit never applies.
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

inline bool put_f74(float value, char* field) {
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
  put_pair(put_pair(field + 3, fraction / 100), fraction % 100);
  return true;
}

}  // namespace

bool put_f74_field(float value, char* field) { return put_f74(value, field); }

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
  bool negative = value < 0.0f;  // a negative zero is zero
  bool has_sign = negative || sign_plus;
  double x = std::fabs(static_cast<double>(value));
  Digits digits{};
  bool is_zero = x == 0.0;
  bool rounds_to_zero = false;
  if (!is_zero) {
    generate_digits(x, digits);
    digits.exponent += k;
    rounds_to_zero = !round_digits(digits, d + digits.exponent);
  }
  std::int64_t e = is_zero ? 0 : digits.exponent;
  char sign = negative ? '-' : '+';
  if (rounds_to_zero || (d == 0 && e <= 0)) {
    // "0." and d zeros, with no sign at all; with digits after the point,
    // the place set aside for a sign stays blank.
    FixedText text{2 + d, true, d > 0 && has_sign};
    text.length += text.has_blank;
    Fit fit = fit_fixed_text(text, w, minimal);
    if (char* p = start_fixed_field(text, fit, w, out)) {
      if (fit.keeps_zero) {
        *p++ = '0';
      }
      *p++ = '.';
      fill(p, d, '0');
    }
    return true;
  }
  if (e >= 1) {
    // The whole field counts, its sign, point and decimals too.
    if (minimal && std::int64_t{has_sign} + e + 1 + d > longest) {
      return false;
    }
    FixedText text{has_sign + e + 1 + d, false, false};
    Fit fit = fit_fixed_text(text, w, minimal);
    if (char* p = start_fixed_field(text, fit, w, out)) {
      if (has_sign) {
        *p++ = sign;
      }
      p = put_digits(p, digits, 1, e);
      *p++ = '.';
      put_digits(p, digits, e + 1, d);
    }
    return true;
  }
  // Below 1, zero included: E <= 0 and E + d >= 1.
  FixedText text{has_sign + 2 + d, true, false};
  Fit fit = fit_fixed_text(text, w, minimal);
  if (char* p = start_fixed_field(text, fit, w, out)) {
    if (has_sign) {
      *p++ = sign;
    }
    if (fit.keeps_zero) {
      *p++ = '0';
    }
    *p++ = '.';
    p = fill(p, -e, '0');
    if (is_zero) {
      fill(p, d + e, '0');
    } else {
      put_digits(p, digits, 1, d + e);
    }
  }
  return true;
}

namespace {

// The record side of a formatted write. The record is the first length_
// characters of a buffer that is reused across the records of a statement
// and across statements; the buffer never shrinks, and what it gains is not
// cleared, since every character of a record is written before it counts.
class OutputSide : public WalkSide {
 public:
  // Characters the buffer keeps past any room it gives, for the word-wide
  // stores of the plain passes.
  static constexpr std::int64_t k_spare = 8;

  OutputSide(RecordSink& sink, int unit, std::string& buffer,
             std::int64_t max_length)
      : sink_(sink), unit_(unit), buffer_(buffer), max_length_(max_length) {}
  void set_walk(const Walk* walk) { walk_ = walk; }
  std::int64_t max_length() const { return max_length_; }

  // X and T only move the position; blanks appear when a later character
  // lands past the current length, so a record never ends in blanks made by
  // a move.
  void move(Op op, std::int32_t n) override {
    switch (op) {
      case Op::tab:
        position_ = n > 0 ? n - 1 : 0;
        break;
      case Op::tab_left:
        position_ = std::max<std::int64_t>(0, position_ - n);
        break;
      default:
        position_ += n;
        break;
    }
  }
  bool literal(std::string_view text) override { return put(text); }
  bool end_record() override {
    bool keep_open = walk_ != nullptr && walk_->keep_open();
    outcome_ = sink_.write_record(
        std::string_view(buffer_.data(), static_cast<std::size_t>(length_)),
        keep_open);
    length_ = 0;
    position_ = 0;
    return static_cast<bool>(outcome_);
  }
  bool pass_without_data() override {
    fail(k_format_error);
    return false;
  }
  void fail(std::string_view message) override {
    outcome_ = io::Outcome::failure(message, "WRITE", unit_);
  }

  // Stores text at the position, filling any gap with blanks.
  bool put(std::string_view text) {
    std::int64_t end = position_ + static_cast<std::int64_t>(text.size());
    if (end > max_length_ || !holds(end)) {
      fail(k_buffer_allocation);
      return false;
    }
    fill_gap();
    std::memcpy(buffer_.data() + position_, text.data(), text.size());
    position_ = end;
    length_ = std::max(length_, end);
    return true;
  }

  // Room for length characters at the position, for a caller that writes
  // every one of them; null when the position lies inside the record, or
  // the record would pass its limit. Nothing counts until room_used.
  char* room_at_end(std::int64_t length) {
    const std::int64_t end = position_ + length;
    if (position_ < length_ || end > max_length_ || !holds(end)) {
      return nullptr;
    }
    return buffer_.data() + position_;
  }
  // The first used characters of the room are written: the gap before them
  // is filled and the position follows them.
  void room_used(std::int64_t used) {
    if (used > 0) {
      fill_gap();
      position_ += used;
      length_ = position_;
    }
  }

  io::Outcome& outcome() { return outcome_; }

 private:
  // The buffer reaches size characters and the spare; false when memory
  // runs out.
  bool holds(std::int64_t size) {
    const auto wanted = static_cast<std::size_t>(size + k_spare);
    if (buffer_.size() < wanted) {
      try {
        buffer_.resize(std::max(wanted, 2 * buffer_.size()));
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    return true;
  }
  // Blanks from the end of the record to the position, before a character
  // lands there.
  void fill_gap() {
    if (position_ > length_) {
      std::memset(buffer_.data() + length_, ' ',
                  static_cast<std::size_t>(position_ - length_));
    }
  }

  RecordSink& sink_;
  int unit_;
  std::string& buffer_;
  const Walk* walk_ = nullptr;
  std::int64_t max_length_;
  std::int64_t position_ = 0;
  std::int64_t length_ = 0;
  io::Outcome outcome_;
};

bool is_plain_f74(std::int32_t w, std::int32_t d, const Walk& walk) {
  return w == 7 && d == 4 && walk.scale_factor() == 0 && !walk.sign_plus();
}

// Fw.d at the end of out: F7.4 with no scale factor and no plus signs, the
// one F field of the program's own statements, by its own short way.
bool append_real_field(float value, const Descriptor& descriptor,
                       const Walk& walk, bool fast_f74, std::int64_t longest,
                       std::string& out) {
  if (fast_f74 && is_plain_f74(descriptor.w, descriptor.d, walk)) {
    char field[7];
    if (put_f74(value, field)) {
      out.append(field, sizeof field);
      return true;
    }
  }
  return append_fixed_field(value, descriptor.w, descriptor.d,
                            walk.scale_factor(), descriptor.w == 0,
                            walk.sign_plus(), out, longest);
}

// Whole passes through a plain group, written into one stretch of the
// record: every item has its own width, so the stretch is known before a
// character is written, and its moves are the blanks it starts with.
class PlainPasses {
 public:
  PlainPasses(const FormatList& list, const Walk& walk, bool fast_f74)
      : list_(list), walk_(walk), fast_f74_(fast_f74) {}

  // Writes at most passes_left passes; returns how many. None when the
  // values ahead do not suit the fields, or the record would grow past its
  // limit: the general walk then takes them and meets what it meets.
  std::int32_t write(const PlainGroup& group, std::int32_t passes_left,
                     std::span<const Value> values, OutputSide& side) {
    auto passes = static_cast<std::int32_t>(std::min<std::int64_t>(
        passes_left,
        static_cast<std::int64_t>(values.size()) / group.values_per_pass));
    const std::int64_t stride = group.pass_length + group.tail_length;
    if (is_one_field_of_reals(group)) {
      // The kinds are checked on the way; a value of another kind ends the
      // passes there.
      char* room = passes > 0
                       ? side.room_at_end(passes * stride - group.tail_length)
                       : nullptr;
      if (room == nullptr) {
        return 0;
      }
      passes = put_real_passes(group, passes, values.data(), room);
      side.room_used(passes > 0 ? passes * stride - group.tail_length : 0);
      return passes;
    }
    passes = suiting_passes(group, passes, values);
    const std::int64_t length = passes * stride - group.tail_length;
    char* room = passes > 0 ? side.room_at_end(length) : nullptr;
    if (room == nullptr) {
      return 0;
    }
    std::memset(room, ' ', static_cast<std::size_t>(length));
    const Value* value = values.data();
    for (std::int32_t pass = 0; pass < passes; ++pass) {
      char* start = room + pass * stride;
      if (pass > 0) {
        put_literals(group.tail_literals, start - group.tail_length);
      }
      put_literals(group.literals, start);
      for (const PlainPlace& place : group.fields) {
        value = put_fields(list_.items[static_cast<std::size_t>(place.item)],
                           value, start + place.offset);
      }
    }
    side.room_used(length);
    return passes;
  }

 private:
  // The group of every year line, (2x,f7.4): one F field between moves
  // of at most eight characters, a value per pass.
  bool is_one_field_of_reals(const PlainGroup& group) const {
    if (group.fields.size() != 1 || !group.literals.empty() ||
        !group.tail_literals.empty() || group.fields.front().offset > 8 ||
        group.tail_length > 8) {
      return false;
    }
    const FormatItem& item =
        list_.items[static_cast<std::size_t>(group.fields.front().item)];
    return item.kind == DataKind::fixed && item.repeat == 1;
  }

  // Up to passes passes, until a value that is not real; returns the passes
  // written. The moves are blanks stored a word at a time: before each
  // field, and after it for the moves that end the pass.
  std::int32_t put_real_passes(const PlainGroup& group, std::int32_t passes,
                               const Value* values, char* room) {
    static constexpr char k_blanks[8] = {' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' '};
    const FormatItem& item =
        list_.items[static_cast<std::size_t>(group.fields.front().item)];
    const std::int64_t offset = group.fields.front().offset;
    const std::int64_t stride = group.pass_length + group.tail_length;
    const bool is_f74 =
        fast_f74_ && is_plain_f74(item.width, item.digits, walk_);
    char* start = room;
    for (std::int32_t pass = 0; pass < passes; ++pass, start += stride) {
      const Value& value = values[pass];
      if (value.kind != ItemKind::real) {
        return pass;
      }
      std::memcpy(start, k_blanks, sizeof k_blanks);
      char* field = start + offset;
      if (!(is_f74 && put_f74(value.real, field))) {
        put_field(item, value, field);
      }
      if (group.tail_length > 0) {
        std::memcpy(field + item.width, k_blanks, sizeof k_blanks);
      }
    }
    return passes;
  }

  static bool suits(DataKind kind, ItemKind item) {
    switch (kind) {
      case DataKind::fixed:
        return item == ItemKind::real;
      case DataKind::integer:
        return item == ItemKind::integer || item == ItemKind::logical;
      default:
        return item == ItemKind::character;
    }
  }

  // The passes, of those given, whose values all suit their fields.
  std::int32_t suiting_passes(const PlainGroup& group, std::int32_t passes,
                              std::span<const Value> values) const {
    if (group.fields.size() == 1) {
      // A run of values of one kind.
      const FormatItem& item =
          list_.items[static_cast<std::size_t>(group.fields.front().item)];
      const std::size_t count = static_cast<std::size_t>(passes) *
                                static_cast<std::size_t>(item.repeat);
      std::size_t i = 0;
      if (item.kind == DataKind::fixed) {
        while (i < count && values[i].kind == ItemKind::real) {
          ++i;
        }
      } else {
        while (i < count && suits(item.kind, values[i].kind)) {
          ++i;
        }
      }
      return static_cast<std::int32_t>(i /
                                       static_cast<std::size_t>(item.repeat));
    }
    const Value* value = values.data();
    for (std::int32_t pass = 0; pass < passes; ++pass) {
      for (const PlainPlace& place : group.fields) {
        const FormatItem& item =
            list_.items[static_cast<std::size_t>(place.item)];
        for (const Value* end = value + item.repeat; value < end; ++value) {
          if (!suits(item.kind, value->kind)) {
            return pass;
          }
        }
      }
    }
    return passes;
  }

  void put_literals(const std::vector<PlainPlace>& literals, char* start) {
    for (const PlainPlace& place : literals) {
      const std::string_view text =
          list_.literal_text(list_.items[static_cast<std::size_t>(place.item)]);
      std::memcpy(start + place.offset, text.data(), text.size());
    }
  }

  // The item.repeat fields of one data item, side by side from field on.
  const Value* put_fields(const FormatItem& item, const Value* value,
                          char* field) {
    const Value* end = value + item.repeat;
    if (item.kind == DataKind::fixed && fast_f74_ &&
        is_plain_f74(item.width, item.digits, walk_)) {
      for (; value < end; ++value, field += 7) {
        if (!put_f74(value->real, field)) {
          put_field(item, *value, field);
        }
      }
      return value;
    }
    for (; value < end; ++value, field += item.width) {
      put_field(item, *value, field);
    }
    return value;
  }

  // Exactly item.width characters at field.
  void put_field(const FormatItem& item, const Value& value, char* field) {
    const auto w = static_cast<std::size_t>(item.width);
    if (item.kind == DataKind::character) {
      const std::string_view text = value.text.substr(0, w);
      std::memset(field, ' ', w - text.size());
      std::memcpy(field + (w - text.size()), text.data(), text.size());
      return;
    }
    scratch_.clear();
    if (item.kind == DataKind::fixed) {
      append_fixed_field(value.real, item.width, item.digits,
                         walk_.scale_factor(), false, walk_.sign_plus(),
                         scratch_);
    } else {
      append_integer_field(value.integer, item.width, item.digits, false,
                           walk_.sign_plus(), scratch_);
    }
    std::memcpy(field, scratch_.data(), w);
  }

  const FormatList& list_;
  const Walk& walk_;
  bool fast_f74_;
  std::string scratch_;
};

// Writes one value under its descriptor. False ends the statement.
class FieldWriter {
 public:
  FieldWriter(OutputSide& side, const Walk& walk, bool fast_f74)
      : side_(side), walk_(walk), fast_f74_(fast_f74) {}

  bool write(const Descriptor& descriptor, const Value& value) {
    field_.clear();
    std::string& out = field_;
    switch (descriptor.kind) {
      case DataKind::integer:
        if (value.kind != ItemKind::integer &&
            value.kind != ItemKind::logical) {
          return mismatch();
        }
        append_integer_field(value.integer, descriptor.w, descriptor.d,
                             descriptor.w == 0, walk_.sign_plus(), out);
        break;
      case DataKind::fixed:
      case DataKind::general:
        if (value.kind != ItemKind::real) {
          return mismatch();
        }
        if (!append_real_field(value.real, descriptor, walk_, fast_f74_,
                               side_.max_length(), out)) {
          side_.fail(k_buffer_allocation);
          return false;
        }
        break;
      case DataKind::character:
        if (value.kind != ItemKind::character) {
          return mismatch();
        }
        return write_character(descriptor, value.text);
      case DataKind::logical:
        if (value.kind != ItemKind::logical &&
            value.kind != ItemKind::integer) {
          return mismatch();
        }
        out.append(static_cast<std::size_t>(descriptor.w - 1), ' ');
        out.push_back(value.integer != 0 ? 'T' : 'F');
        break;
      default:
        return mismatch();
    }
    return side_.put(field_);
  }

 private:
  bool mismatch() {
    side_.fail(k_type_mismatch);
    return false;
  }

  bool write_character(const Descriptor& descriptor, std::string_view text) {
    auto w = static_cast<std::size_t>(descriptor.w);
    if (!descriptor.has_width || w == text.size()) {
      return side_.put(text);
    }
    if (w < text.size()) {
      return side_.put(text.substr(0, w));
    }
    field_.assign(w - text.size(), ' ');
    field_.append(text);
    return side_.put(field_);
  }

  OutputSide& side_;
  const Walk& walk_;
  bool fast_f74_;
  std::string field_;
};

// One record buffer per thread, so that rows of thousands of characters are
// not allocated again for every statement. A write that starts while another
// holds it (a sink that writes again) uses a record of its own.
struct SharedRecord {
  std::string record;
  bool in_use = false;
};

class RecordLease {
 public:
  RecordLease() {
    thread_local SharedRecord shared;
    shared_ = &shared;
    if (shared_->in_use) {
      shared_ = nullptr;
    } else {
      shared_->in_use = true;
    }
  }
  // The buffer keeps its size: the next statement writes over it.
  ~RecordLease() {
    if (shared_ != nullptr) {
      shared_->in_use = false;
    }
  }
  RecordLease(const RecordLease&) = delete;
  RecordLease& operator=(const RecordLease&) = delete;
  std::string& record() { return shared_ != nullptr ? shared_->record : own_; }

 private:
  SharedRecord* shared_;
  std::string own_;
};

}  // namespace

io::Outcome write_with_format(RecordSink& sink, int unit,
                              const FormatList& list,
                              std::span<const Value> values,
                              const Settings& settings) {
  RecordLease lease;
  OutputSide side(sink, unit, lease.record(),
                  settings.limits.max_record_length);
  Walk walk(list, side, false, settings.limits);
  side.set_walk(&walk);
  FieldWriter writer(side, walk, settings.fast_f74);
  PlainPasses passes(list, walk, settings.fast_f74);
  for (std::size_t next = 0; next < values.size();) {
    std::int32_t passes_left = 0;
    const PlainGroup* group =
        settings.fast_groups ? walk.plain_pass(passes_left) : nullptr;
    if (group != nullptr) {
      const std::int32_t written =
          passes.write(*group, passes_left, values.subspan(next), side);
      if (written > 0) {
        walk.passes_written(*group, written);
        next += static_cast<std::size_t>(written) *
                static_cast<std::size_t>(group->values_per_pass);
        continue;
      }
    }
    const Value& value = values[next++];
    Descriptor descriptor;
    std::size_t length =
        value.kind == ItemKind::character ? value.text.size() : 4;
    if (!walk.next_data_descriptor(value.kind, length, descriptor) ||
        !writer.write(descriptor, value)) {
      return std::move(side.outcome());
    }
  }
  // The trailing walk runs first; then the current record ends, even when it
  // is empty.
  if (!walk.finish_statement() || !side.end_record()) {
    return std::move(side.outcome());
  }
  return io::Outcome::completed();
}

io::Outcome write_list(RecordSink& sink, int unit,
                       std::span<const Value> values) {
  std::string record = " ";
  bool after_value = false;  // a number or logical was written last
  for (const Value& value : values) {
    char text[32];
    std::to_chars_result result{text, {}};
    switch (value.kind) {
      case ItemKind::character:
        record.append(value.text);
        after_value = false;
        continue;
      case ItemKind::integer:
        result = std::to_chars(text, text + sizeof text, value.integer);
        break;
      case ItemKind::real:
        result = std::to_chars(text, text + sizeof text, value.real);
        break;
      case ItemKind::logical:
        text[0] = value.integer != 0 ? 'T' : 'F';
        result.ptr = text + 1;
        break;
    }
    if (after_value) {
      record.push_back(' ');
    }
    record.append(text, result.ptr);
    after_value = true;
  }
  io::Outcome outcome = sink.write_record(record, false);
  if (!outcome) {
    return outcome;
  }
  (void)unit;
  return io::Outcome::completed();
}

}  // namespace format
