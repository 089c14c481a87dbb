// What the reader and check fuzz targets share: arbitrary bytes as the file
// in.dat, held in memory, read series by series through trrw until no series
// follows, as a run's first pass reads it. A stop (too many text lines) or a
// failure report ends the reading like a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "io/discard_stream.h"
#include "io/memory_files.h"
#include "reformat/check.h"
#include "reformat/flavor.h"
#include "reformat/series_table.h"
#include "reformat/trrw.h"

namespace fuzz {

// The files of one input: in.dat holds the bytes after the first.
inline io::file::MemoryFiles& files_of(const std::uint8_t* data,
                                       std::size_t size) {
  static io::file::MemoryFiles files;
  files.clear();
  files.put("in.dat",
            std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  return files;
}

// The series read and the years of their values, as the check reports
// them; `failed` when a failure report ended the reading.
struct FirstPass {
  reformat::FileReport read;
  bool failed = false;
};

// Reads in.dat from the files in use.
inline FirstPass read_first_pass(const reformat::Flavor& flavor,
                                 std::size_t most_calls) {
  std::istringstream console_in;
  io::DiscardStream console_out;
  io::DiscardStream errors;
  io::Runtime runtime(flavor.io, console_in, console_out, errors);
  reformat::ReaderContext context(runtime, flavor.format);
  static reformat::SeriesBuffer buffer;
  FirstPass pass;
  reformat::FileReport& read = pass.read;
  try {
    reformat::require(runtime,
                      runtime.open_unit(19, "in.dat", "OLD", "READ"));
    reformat::require(runtime, runtime.open_unit(18, "echo"));
    buffer.series_no = 0;
    // Every call consumes at least one line, so the loop ends with the
    // file; the bound only guards against a reader that stops consuming.
    for (std::size_t call = 0; call <= most_calls; ++call) {
      reformat::trrw_read(context, buffer.id, buffer.first_year, buffer.count,
                          buffer.values, buffer.series_no, 19, 18);
      if (buffer.count == reformat::k_no_series) {
        break;
      }
      ++read.series;
      reformat::widen_value_years(read.has_years, read.first_year,
                                  read.last_year, buffer.first_year,
                                  buffer.count);
    }
    reformat::require(runtime, runtime.close_all_units());
  } catch (const io::RunEnd& end) {
    pass.failed = end.status == -1;
  }
  return pass;
}

}  // namespace fuzz
