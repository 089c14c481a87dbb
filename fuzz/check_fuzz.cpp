// Arbitrary bytes as a measurement file, read series by series through
// trrw until no series follows, as a run's first pass reads it. The first
// byte picks the flavour. The file check then reads the same bytes, with the
// fast data-line reader and without it: both reports must be the same, and
// their series and years those of the reads above. The check of the reading
// by line, too, says the same with either data-line reader. The files are
// held in memory: nothing touches the disk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "first_pass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const int kind = (data[0] & 1) != 0 ? 1 : 0;
  const io::file::FilesInUse in_memory(fuzz::files_of(data, size));
  const fuzz::FirstPass pass = fuzz::read_first_pass(
      kind == 1 ? reformat::mac_flavor() : reformat::colreformat_flavor(),
      size);
  static reformat::FileChecker checkers[2][2] = {
      {reformat::FileChecker(reformat::colreformat_flavor(), {true}),
       reformat::FileChecker(reformat::colreformat_flavor(), {false})},
      {reformat::FileChecker(reformat::mac_flavor(), {true}),
       reformat::FileChecker(reformat::mac_flavor(), {false})}};
  const reformat::FileReport fast = checkers[kind][0].check("in.dat");
  const reformat::FileReport internal = checkers[kind][1].check("in.dat");
  if (reformat::report_text("f", fast) !=
      reformat::report_text("f", internal)) {
    std::abort();
  }
  static reformat::FileChecker by_line[2][2] = {
      {reformat::FileChecker(reformat::colreformat_flavor(), {true, true}),
       reformat::FileChecker(reformat::colreformat_flavor(), {false, true})},
      {reformat::FileChecker(reformat::mac_flavor(), {true, true}),
       reformat::FileChecker(reformat::mac_flavor(), {false, true})}};
  if (reformat::report_text("f", by_line[kind][0].check("in.dat")) !=
      reformat::report_text("f", by_line[kind][1].check("in.dat"))) {
    std::abort();
  }
  const reformat::FileReport& read = pass.read;
  if (!pass.failed &&
      (fast.series != read.series || fast.has_years != read.has_years ||
       (fast.has_years && (fast.first_year != read.first_year ||
                           fast.last_year != read.last_year)))) {
    std::abort();
  }
  return 0;
}
