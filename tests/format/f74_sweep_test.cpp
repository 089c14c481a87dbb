// Every single-precision bit pattern under F7.4: the short way of the year
// lines must write what the general digit rule writes. About 4.3 billion
// values, so it runs only in a Release build with REFORMAT_EXHAUSTIVE.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "format/fields.h"
#include "format/output.h"

namespace format {
namespace {

// Checks the patterns first, first + step, ... below 2^32; returns the first
// one that differs, or 0 with none (pattern 0 is checked by the caller).
std::uint64_t sweep(std::uint64_t first, std::uint64_t step) {
  std::string general;
  general.reserve(64);
  for (std::uint64_t pattern = first; pattern < (std::uint64_t{1} << 32);
       pattern += step) {
    const auto bits = static_cast<std::uint32_t>(pattern);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    char field[7];
    if (!put_f74_field(value, field)) {
      continue;  // infinity and NaN take the general rule
    }
    general.clear();
    append_fixed_field(value, 7, 4, 0, false, false, general);
    if (general.size() != 7 || std::memcmp(general.data(), field, 7) != 0) {
      return pattern;
    }
  }
  return 0;
}

TEST(F74Sweep, EveryFloatAsTheGeneralRule) {
  const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
  std::vector<std::uint64_t> differing(threads, 0);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] { differing[t] = sweep(t, threads); });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  for (std::uint64_t pattern : differing) {
    EXPECT_EQ(0u, pattern) << "first differing bit pattern " << std::hex
                           << pattern;
  }
}

}  // namespace
}  // namespace format
