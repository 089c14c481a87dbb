// Arbitrary bytes as a measurement file, read series by series through
// trrw until no series follows, as a run's first pass reads it. The first
// byte picks the flavour. The file check then reads the same bytes, with the
// fast data-line reader and without it: both reports must be the same, and
// their series and years those of the reads above. The files are held in
// memory: nothing touches the disk.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "io/memory_files.h"
#include "reformat/check.h"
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
  std::ostringstream console_out;
  std::ostringstream errors;
  io::Runtime runtime(flavor.io, console_in, console_out, errors);
  reformat::ReaderContext context(runtime, flavor.format);
  static reformat::SeriesBuffer buffer;
  reformat::FileReport first_pass;
  bool failed = false;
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
      ++first_pass.series;
      if (buffer.count > 0) {
        const std::int32_t last = buffer.first_year + buffer.count - 1;
        first_pass.first_year =
            first_pass.has_years
                ? std::min(first_pass.first_year, buffer.first_year)
                : buffer.first_year;
        first_pass.last_year =
            first_pass.has_years ? std::max(first_pass.last_year, last) : last;
        first_pass.has_years = true;
      }
    }
    reformat::require(runtime, runtime.close_all_units());
  } catch (const io::RunEnd& end) {
    failed = end.status == -1;
  }
  static reformat::FileChecker checkers[2][2] = {
      {reformat::FileChecker(reformat::colreformat_flavor(), {true}),
       reformat::FileChecker(reformat::colreformat_flavor(), {false})},
      {reformat::FileChecker(reformat::mac_flavor(), {true}),
       reformat::FileChecker(reformat::mac_flavor(), {false})}};
  const int kind = (data[0] & 1) != 0 ? 1 : 0;
  const reformat::FileReport fast = checkers[kind][0].check("in.dat");
  const reformat::FileReport internal = checkers[kind][1].check("in.dat");
  if (reformat::report_text("f", fast) !=
      reformat::report_text("f", internal)) {
    std::abort();
  }
  if (!failed &&
      (fast.series != first_pass.series ||
       fast.has_years != first_pass.has_years ||
       (fast.has_years && (fast.first_year != first_pass.first_year ||
                           fast.last_year != first_pass.last_year)))) {
    std::abort();
  }
  return 0;
}
