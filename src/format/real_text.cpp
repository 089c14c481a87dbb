#include "format/real_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace format {
namespace {

// A decimal of digits.size() significant digits: 0.d1d2... times ten to
// the power exponent + 1, so that d1.d2... times ten to exponent is it.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// The value rounded to this many significant digits.
Decimal rounded(double value, int significant) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", significant - 1, value);
  Decimal decimal;
  const char* at = text;
  for (; *at != 'e'; ++at) {
    if (*at != '.') {
      decimal.digits.push_back(*at);
    }
  }
  decimal.exponent = std::atoi(at + 1);
  return decimal;
}

std::string scientific_text(const Decimal& d) {
  std::string text = d.digits.substr(0, 1);
  if (d.digits.size() > 1) {
    text += '.';
    text += d.digits.substr(1);
  }
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "e%c%02d",
                d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  return text + exponent;
}

bool reads_back(const Decimal& d, float value) {
  return std::strtof(scientific_text(d).c_str(), nullptr) == value;
}

// The decimal one unit of the last digit away, up or down; empty when the
// step changes the number of digits.
Decimal stepped(const Decimal& d, int step) {
  Decimal next = d;
  int at = static_cast<int>(next.digits.size()) - 1;
  for (; at >= 0; --at) {
    char& digit = next.digits[static_cast<std::size_t>(at)];
    if (step > 0 && digit != '9') {
      ++digit;
      break;
    }
    if (step < 0 && digit != '0') {
      --digit;
      break;
    }
    digit = step > 0 ? '0' : '9';
  }
  if (at < 0 || next.digits[0] == '0') {
    return {};
  }
  return next;
}

// The fewest significant digits that read back as the value, and of those
// the decimal nearest to it. Rounding to n digits gives the nearest n-digit
// decimal; where the value's neighbours are not equally far (at a power of
// two) the one on the far side may read back when the nearest does not.
Decimal shortest(float value) {
  const double exact = value;
  for (int n = 1; n < 9; ++n) {
    const Decimal nearest = rounded(exact, n);
    if (reads_back(nearest, value)) {
      return nearest;
    }
    for (const int step : {-1, 1}) {
      const Decimal other = stepped(nearest, step);
      if (!other.digits.empty() && reads_back(other, value)) {
        return other;
      }
    }
  }
  return rounded(exact, 9);
}

}  // namespace

std::string shortest_real_text(float value) {
  if (std::isnan(value)) {
    return std::signbit(value) ? "-nan" : "nan";
  }
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) {
    return sign + "inf";
  }
  if (value == 0.0f) {
    return sign + "0";
  }
  const Decimal d = shortest(std::fabs(value));
  const int digits = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  const std::string scientific = scientific_text(d);
  // The plain layout's length, without writing it: a whole number, a point
  // within the digits, or a point, zeros and then the digits.
  const int plain_length = e >= digits - 1 ? e + 1
                           : e >= 0        ? digits + 1
                                           : digits + 1 - e;
  if (static_cast<int>(scientific.size()) < plain_length) {
    return sign + scientific;
  }
  if (e >= digits - 1) {
    // A whole number is written with every digit of its exact value.
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return text;
  }
  if (e >= 0) {
    return sign + d.digits.substr(0, static_cast<std::size_t>(e + 1)) + "." +
           d.digits.substr(static_cast<std::size_t>(e + 1));
  }
  return sign + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') +
         d.digits;
}

}  // namespace format
