// The answers of a run: what the dialogue asks, or the options that stand
// for its answers in a run over files, and the output names formed from
// them.
#pragma once

#include <cstdint>
#include <string>

namespace reformat {

struct Answers {
  std::string input_name = std::string(20, ' ');
  bool common_only = false;
  std::int32_t common_first = 0;
  std::int32_t common_last = 0;
  std::int32_t common_length = 0;
  bool plotting = false;
  std::int32_t scale = 0;
  // The series also go to a CSV file beside the column file.
  bool csv = false;
  // Each data line read by its own identifier and year.
  bool by_line = false;

  // The output names may be longer than 20 characters: a suffix is never
  // cut.
  std::string column_name;
  std::string bar_name;
  std::string common_name;
  std::string csv_name;

  // The rows of work_table that hold the common period: none without one.
  std::int32_t common_rows() const { return common_only ? common_length : 0; }
};

}  // namespace reformat
