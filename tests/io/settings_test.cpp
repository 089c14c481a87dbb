/*
 * Checks how with_environment fills Settings from the TABSIZE and UMASK environment variables, one
 * table of raw values per setting. Each case sets or clears its variable through ScopedVariable,
 * which unsets it again before the next case runs.
 */
#include "io/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/platform.h"

namespace io {
namespace {

// Sets or clears one environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (value == nullptr) {
      test_platform::unset_variable(name);
    } else {
      test_platform::set_variable(name, value);
    }
  }
  ~ScopedVariable() { test_platform::unset_variable(name_); }

 private:
  const char* name_;
};

TEST(WithEnvironment, TabSize) {
  struct Case {
    const char* value;
    int expected;
  };
  // Only plain decimal digits up to 2147483647 are taken. A sign, a leading blank, a trailing
  // letter, an empty value or 2147483648 (one past that) all leave the default 8.
  const Case cases[] = {
      {nullptr, 8}, {"4", 4},  {"0", 0},          {"2147483647", 2147483647},
      {"", 8},      {"-1", 8}, {"2147483648", 8}, {"4x", 8},
      {" 4", 8},    {"+4", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    ScopedVariable tab("TABSIZE", c.value);
    EXPECT_EQ(c.expected, with_environment(Settings{}).tab_size);
  }
}

TEST(WithEnvironment, Umask) {
  struct Case {
    const char* value;
    std::optional<unsigned> expected;
  };
  // Digits are read as octal with or without a leading 0, so "644" gives 0644. "8" is no octal
  // digit and "10000" is above 07777, so both give no bits, as do an empty value and "64a".
  const Case cases[] = {
      {nullptr, std::nullopt}, {"644", 0644u},          {"0600", 0600u},
      {"7777", 07777u},        {"10000", std::nullopt}, {"8", std::nullopt},
      {"", std::nullopt},      {"64a", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    ScopedVariable mask("UMASK", c.value);
    EXPECT_EQ(c.expected, with_environment(Settings{}).umask_bits);
  }
}

}  // namespace
}  // namespace io
