// A run of the program: the dialogue, the two passes over the input file and
// the output files; or the same for each file named on the command line,
// with the answers given as options. Each returns the exit status.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/console_editor.h"
#include "reformat/answers.h"
#include "reformat/flavor.h"

namespace reformat {

// The answers that options stand for, and the CSV file beside the column
// file.
struct RunOptions {
  struct Period {
    std::int32_t first;
    std::int32_t last;
  };
  std::optional<Period> period;       // a common period: first to last
  std::optional<std::int32_t> scale;  // plotting, with this scaling factor
  bool csv = false;
  bool by_line = false;  // each data line read by its own identifier and year
};

// With an editor, the answers are typed through it instead of read from in.
int run(const Flavor& flavor, std::istream& in, std::ostream& out,
        std::ostream& err, io::ConsoleEditor* editor = nullptr,
        const RunOptions& options = {});

// Each file in turn, as a dialogue run started in its folder and given its
// name and the options' answers would write it. Each file written gets a
// line on out; a refused or failed file gets one on err, and the next file
// follows. Status 0: every file written; 1: some refused, none failed; -1:
// some failed. What a dialogue run shows on its console as it reads (the
// echoes of the input's text lines) goes to console, when given, and is
// discarded otherwise.
int run_files(const Flavor& flavor, const RunOptions& options,
              std::span<const std::string> files, std::ostream& out,
              std::ostream& err, std::ostream* console = nullptr);

// The dialogue values of one file's run over files: the input, its outputs
// named by the dialogue's rule from the last component of its name, in its
// folder, and the options' answers. Returns the outputs' names, the column
// file first.
std::vector<std::string> set_file_answers(const Flavor& flavor,
                                          const RunOptions& options,
                                          const std::string& path,
                                          Answers& answers);

}  // namespace reformat
