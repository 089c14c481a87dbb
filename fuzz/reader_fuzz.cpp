// Arbitrary bytes as a measurement file, read series by series through
// trrw until no series follows. The first byte picks the flavour. A stop
// (too many text lines) or a failure report ends one input like a run.
// The files are held in memory: nothing touches the disk.
#include <cstddef>
#include <cstdint>

#include "first_pass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const io::file::FilesInUse in_memory(fuzz::files_of(data, size));
  (void)fuzz::read_first_pass((data[0] & 1) != 0
                                  ? reformat::mac_flavor()
                                  : reformat::colreformat_flavor(),
                              size);
  return 0;
}
