/*
 * Writes a limit message and the termination line to the console, ending the run through require
 * if either write fails.
 */
#include "reformat/statement.h"

namespace reformat {

void write_limit_message(io::Runtime& runtime, std::string_view format_text,
                         std::int32_t limit) {
  // The format's single integer item receives limit.
  const format::Value values[] = {format::integer_value(limit)};
  require(runtime, format::write_formatted(runtime, io::k_console_unit,
                                           format_text, values));
  write_line(runtime, io::k_console_unit, "(1x,'Program terminating')");
}

}  // namespace reformat
