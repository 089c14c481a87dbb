// What the series readers need besides their own arguments: the unit table
// and the flavour's field-editing settings, plus scratch storage that is
// reused from call to call so that reading a series allocates nothing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "format/items.h"
#include "format/statements.h"
#include "io/outcome.h"
#include "io/runtime.h"
#include "reformat/statement.h"

namespace reformat {

// A line of a data file as the readers see it: 80 characters.
using LineBuffer = std::array<char, 80>;

class ReadObserver;

struct ReaderContext {
  ReaderContext(io::Runtime& runtime_in, const format::Settings& format_in)
      : runtime(runtime_in), format(format_in) {}

  io::Runtime& runtime;
  const format::Settings& format;
  std::string record;  // a record that needs more than a copy to read
  std::vector<format::Item> value_items;  // datar's items, grown on demand
  float dropped_value = 0.0f;        // where values past the array's end go
  ReadObserver* observer = nullptr;  // hears what the readers meet
  // A run over files that was handed a console shows the text lines there
  // as a dialogue run does; its messages stay lines after the file's name.
  bool echo_text_lines = false;
};

// A dialogue run shows the readers' echoes and messages on the console; a
// run over files speaks only in one-line messages after the file's name.
inline bool speaks_on_console(const io::Runtime& runtime) {
  return runtime.settings().message_label.empty();
}

// The number of the line of `unit` read last, from 1.
inline long last_line_number(ReaderContext& context, int unit) {
  return context.runtime.read_facts(unit).records;
}

// Reads the next record of `unit` into `line`, padded with blanks or cut
// after 80 characters. Returns false at the end of the file. A read that
// fails for another reason is no end of the data: it ends the run with the
// failure report, so that a cut-short file never passes for a whole one.
bool read_line(ReaderContext& context, int unit, LineBuffer& line);

}  // namespace reformat
