// What a statement is told besides its format and items: the flavour's
// field-editing choices and the bounds of a walk. Handed down from the
// program to every statement, never kept globally.
#pragma once

#include <cstdint>

#include "io/outcome.h"

namespace format {

// Safety bounds for arbitrary formats, which can nest loops far longer than
// any run can wait for. A walk that performs more items than this without
// reaching a data descriptor, or a record longer than this, fails.
struct WalkLimits {
  std::int64_t max_steps = std::int64_t{1} << 26;
  std::int64_t max_record_length = io::k_longest_record;
};

struct Settings {
  // true: a real input field must have the structure of a number;
  // false: only its character set is checked.
  bool check_real_structure = false;
  WalkLimits limits;
  // A write passes through a group of moves and fields, such as the
  // (2x,f7.4) of a year line, in a tight loop of its own. Off, every item
  // takes the general walk; the records are the same either way.
  bool fast_groups = true;
  // F7.4 with no scale factor and no plus signs, the column file's field,
  // takes a short way of its own; off, the general F rule writes it. The
  // text is the same either way.
  bool fast_f74 = true;
  // The CSV file's values, F0.4, take a short way of their own below 1000;
  // off, the general F rule writes them. The text is the same either way.
  bool fast_csv = true;
  // A line of the measurement layout, read under "(a,t9,i4,10i6)", is read
  // by hand a word at a time where its fields are plain; off, every line
  // takes the internal read. The fields are the same either way.
  bool fast_data_lines = true;
  // A record of a formatted write, and a row of the CSV file, is built
  // where its unit holds its output; off, it is built apart and copied
  // there. The bytes are the same either way.
  bool records_in_room = true;
};

}  // namespace format
