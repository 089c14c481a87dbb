#include "format/real_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace format {
namespace {

// The C++ library's shortest text, where it has one, is what the text must
// equal byte for byte.
std::string library_text(float value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

TEST(ShortestRealText, Table) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1.5f, "1.5"},
      {-999.9f, "-999.9"},
      {1.0f / 3.0f, "0.33333334"},
      {123.456f, "123.456"},
      {0.001f, "0.001"},
      {0.0001f, "1e-04"},   // the exponent is shorter from here down
      {10000.0f, "10000"},  // as long as 1e+04: the digits win a tie
      {100000.0f, "1e+05"},
      {123456792.0f, "123456792"},  // a whole number shows every digit
      {8589934592.0f, "8589934592"},
      {1.5e9f, "1.5e+09"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortest_real_text(c.value), c.text) << c.text;
  }
}

// Every power of two and its neighbours (where the value's neighbours are
// not equally far), and a spread of random bit patterns.
TEST(ShortestRealText, SameAsTheLibrary) {
  for (int e = -149; e <= 127; ++e) {
    const float power = std::ldexp(1.0f, e);
    for (const float v : {power, std::nextafter(power, 0.0f),
                          std::nextafter(power, HUGE_VALF), -power}) {
      ASSERT_EQ(shortest_real_text(v), library_text(v)) << e;
    }
  }
  std::mt19937 random(24);
  for (int i = 0; i < 100000; ++i) {
    const auto v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isnan(v)) {
      continue;
    }
    ASSERT_EQ(shortest_real_text(v), library_text(v))
        << std::bit_cast<std::uint32_t>(v);
  }
}

}  // namespace
}  // namespace format
