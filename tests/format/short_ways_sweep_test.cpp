// Every single-precision bit pattern under F7.4 and under the CSV file's
// F0.4: each short way must write what the general digit rule writes. About
// 4.3 billion values each, so it runs only in a Release build with
// REFORMAT_EXHAUSTIVE.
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

// A short way and the general rule: whether they write the same text for a
// value (true also where the short way does not take it).
using Agrees = bool (*)(float value, std::string& scratch);

bool f74_agrees(float value, std::string& general) {
  char field[7];
  if (!put_f74_field(value, field)) {
    return true;  // infinity and NaN take the general rule
  }
  general.clear();
  append_fixed_field(value, 7, 4, 0, false, false, general);
  return general.size() == 7 && std::memcmp(general.data(), field, 7) == 0;
}

bool f04_agrees(float value, std::string& scratch) {
  scratch.clear();
  if (!append_f04_field(value, scratch)) {
    return true;  // left to the general rule
  }
  const std::size_t short_length = scratch.size();
  append_fixed_field(value, 0, 4, 0, true, false, scratch);
  return scratch.size() == 2 * short_length &&
         std::memcmp(scratch.data(), scratch.data() + short_length,
                     short_length) == 0;
}

// Checks the patterns first, first + step, ... below 2^32; returns the first
// one that differs, or 0 with none (pattern 0 is checked by the caller).
std::uint64_t sweep(Agrees agrees, std::uint64_t first, std::uint64_t step) {
  std::string scratch;
  scratch.reserve(128);
  for (std::uint64_t pattern = first; pattern < (std::uint64_t{1} << 32);
       pattern += step) {
    const auto bits = static_cast<std::uint32_t>(pattern);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    if (!agrees(value, scratch)) {
      return pattern;
    }
  }
  return 0;
}

void sweep_every_float(Agrees agrees) {
  const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
  std::vector<std::uint64_t> differing(threads, 0);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] { differing[t] = sweep(agrees, t, threads); });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  for (std::uint64_t pattern : differing) {
    EXPECT_EQ(0u, pattern) << "first differing bit pattern " << std::hex
                           << pattern;
  }
}

TEST(F74Sweep, EveryFloatAsTheGeneralRule) { sweep_every_float(f74_agrees); }

TEST(CsvValueSweep, EveryFloatAsTheGeneralRule) {
  sweep_every_float(f04_agrees);
}

}  // namespace
}  // namespace format
