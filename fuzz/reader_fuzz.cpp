// Arbitrary bytes as a measurement file, read series by series through
// trrw until no series follows. The first byte picks the flavour. A stop
// (too many text lines) or a failure report ends one input like a run.
// The files are held in memory: nothing touches the disk.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "io/discard_stream.h"
#include "io/memory_files.h"
#include "reformat/flavor.h"
#include "reformat/series_table.h"
#include "reformat/trrw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const reformat::Flavor flavor = (data[0] & 1) != 0
                                      ? reformat::mac_flavor()
                                      : reformat::colreformat_flavor();
  static io::file::MemoryFiles files;
  files.clear();
  files.put("in.dat",
            std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const io::file::FilesInUse in_memory(files);
  std::istringstream console_in;
  io::DiscardStream console_out;
  io::DiscardStream errors;
  io::Runtime runtime(flavor.io, console_in, console_out, errors);
  reformat::ReaderContext context(runtime, flavor.format);
  static reformat::SeriesBuffer buffer;
  try {
    reformat::require(runtime, runtime.open_unit(19, "in.dat", "OLD", "READ"));
    reformat::require(runtime, runtime.open_unit(18, "echo"));
    buffer.series_no = 0;
    // Every call consumes at least one line, so the loop ends with the
    // file; the bound only guards against a reader that stops consuming.
    for (std::size_t call = 0; call <= size; ++call) {
      reformat::trrw(context, buffer.id, buffer.first_year, buffer.count,
                     buffer.values, buffer.series_no, 19, 18, "mr");
      if (buffer.count == reformat::k_no_series) {
        break;
      }
    }
    reformat::require(runtime, runtime.close_all_units());
  } catch (const io::RunEnd&) {
  }
  return 0;
}
