// The statements of a run whose failure the run does not handle: any
// outcome but completion ends it with the failure report.
#pragma once

#include <cstdint>
#include <string_view>

#include "format/statements.h"
#include "io/outcome.h"
#include "io/runtime.h"

namespace reformat {

inline void require(io::Runtime& runtime, const io::Outcome& outcome) {
  if (!outcome) {
    runtime.report_failure(outcome);
  }
}

// Writes a record from a format with no items.
inline void write_line(io::Runtime& runtime, int unit,
                       std::string_view format_text) {
  require(runtime, format::write_formatted(runtime, unit, format_text, {}));
}

// A limit that the file or the answers pass: the message with the limit,
// then "Program terminating", on the console.
void write_limit_message(io::Runtime& runtime, std::string_view format_text,
                         std::int32_t limit);

}  // namespace reformat
