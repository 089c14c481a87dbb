/*
 * Reads one record into a line: end of file gives false, and any other failure goes to require.
 */
#include "reformat/reader_context.h"

namespace reformat {

bool read_line(ReaderContext& context, int unit, LineBuffer& line) {
  const io::Outcome outcome =
      context.runtime.read_record(unit, line, context.record);
  if (outcome.is_end_of_file()) {
    return false;
  }
  require(context.runtime, outcome);
  return true;
}

}  // namespace reformat
