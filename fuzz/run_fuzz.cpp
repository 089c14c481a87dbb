// A whole run of either program, dialogue, both passes and every output
// file, on files held in memory. The input gives the flavour, whether a CSV
// file is asked for, TABSIZE, the console's answers and the input file:
//   byte 0   bit 0: colreformat-mac; bit 1: --csv
//   byte 1   TABSIZE, 0 to 16 (0 keeps a TAB as it is)
//   then     the answers after the file name in.dat, up to the first 0x01
//   the rest the bytes of in.dat
// Checks: the run ends with status 0, 1 or -1; in.dat is as it was; after a
// normal end the column file reads as one; the same run with every short
// way off (plain groups, F7.4, the CSV's values, data lines) writes the same
// bytes everywhere;
// and read by line, the run holds to the same rules, and writes the same
// bytes as the classic reading where the check finds nothing that the
// reading by line settles otherwise.
#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "io/memory_files.h"
#include "reformat/check.h"
#include "reformat/flavor.h"
#include "reformat/run.h"

namespace {

io::file::MemoryFiles& memory_files() {
  static io::file::MemoryFiles files;
  return files;
}

struct Run {
  int status = 0;
  std::string console;
  std::string errors;
  std::map<std::string, std::string> files;

  bool operator==(const Run&) const = default;
};

Run run_once(reformat::Flavor flavor, const reformat::RunOptions& options,
             const std::string& answers, const std::string& input,
             bool short_ways) {
  io::file::MemoryFiles& files = memory_files();
  files.clear();
  files.put("in.dat", input);
  const io::file::FilesInUse in_memory(files);
  flavor.format.fast_groups = short_ways;
  flavor.format.fast_f74 = short_ways;
  flavor.format.fast_csv = short_ways;
  flavor.format.fast_data_lines = short_ways;
  flavor.format.records_in_room = short_ways;
  std::istringstream in(answers);
  std::ostringstream out;
  std::ostringstream err;
  Run run;
  run.status = reformat::run(flavor, in, out, err, nullptr, options);
  run.console = out.str();
  run.errors = err.str();
  for (const std::string& name : files.names()) {
    run.files[name] = *files.bytes(name);
  }
  // Nothing of one input outlives it, or libFuzzer takes the memory kept
  // for a leak and runs the input again to look for it.
  files.clear();
  return run;
}

// A heading " year  " and 9 characters a series; then year lines of a blank,
// the year in 4 and 9 characters a series, each two blanks and a 7-character
// cell. Before the heading only the echoes of text lines.
bool reads_as_column_file(std::string_view text, std::string_view line_end) {
  std::size_t series = 0;
  bool in_table = false;
  while (!text.empty()) {
    const std::size_t end = text.find(line_end);
    if (end == std::string_view::npos) {
      return false;  // every line ends with the line end
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + line_end.size());
    if (!in_table) {
      if (line.starts_with(" year  ")) {
        if ((line.size() - 7) % 9 != 0) {
          return false;
        }
        series = (line.size() - 7) / 9;
        in_table = true;
      } else if (!line.empty() &&
                 !line.starts_with("         title of data:")) {
        return false;
      }
      continue;
    }
    if (line.size() != 5 + 9 * series || line[0] != ' ') {
      return false;
    }
    for (std::size_t k = 0; k < series; ++k) {
      if (line.substr(5 + 9 * k, 2) != "  ") {
        return false;
      }
    }
  }
  return in_table;
}

// True when the classic check of the input finds nothing that the reading
// by line reads otherwise.
bool reads_the_same_by_line(const reformat::Flavor& flavor,
                            const std::string& input) {
  static const std::string_view k_settled[] = {
      "sign-lost",      "runs-on",       "year-jump",
      "early-end",      "blank-as-zero", "values-skipped",
      "marker-skipped", "lost-at-end",   "duplicate-id"};
  io::file::MemoryFiles& files = memory_files();
  files.clear();
  files.put("in.dat", input);
  const io::file::FilesInUse in_memory(files);
  const reformat::FileReport report = reformat::check_file(flavor, "in.dat");
  files.clear();
  for (const reformat::Finding& finding : report.findings) {
    for (const std::string_view id : k_settled) {
      if (finding.id == id) {
        return false;
      }
    }
  }
  return true;
}

// The rules that every run keeps: a status of 0, 1 or -1, the input as it
// was, and after a normal end a column file.
void check_run(const Run& run, const std::string& input, bool is_mac) {
  if (run.status != 0 && run.status != 1 && run.status != -1) {
    __builtin_trap();
  }
  const auto kept = run.files.find("in.dat");
  if (kept == run.files.end() || kept->second != input) {
    __builtin_trap();
  }
  if (run.status == 0) {
    const auto column = run.files.find(is_mac ? "in_tab" : "in_col");
    if (column == run.files.end() ||
        !reads_as_column_file(column->second, is_mac ? "\n" : "\r\n")) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const bool is_mac = (data[0] & 1) != 0;
  reformat::Flavor flavor =
      is_mac ? reformat::mac_flavor() : reformat::colreformat_flavor();
  flavor.io.tab_size = data[1] % 17;
  reformat::RunOptions options;
  options.csv = (data[0] & 2) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2),
                              size - 2);
  const std::size_t split = rest.find('\x01');
  const std::string answers = "in.dat\n" + std::string(rest.substr(0, split));
  const std::string input(split == std::string_view::npos
                              ? std::string_view()
                              : rest.substr(split + 1));

  const Run fast = run_once(flavor, options, answers, input, true);
  check_run(fast, input, is_mac);
  if (!(run_once(flavor, options, answers, input, false) == fast)) {
    __builtin_trap();
  }
  reformat::RunOptions by_line = options;
  by_line.by_line = true;
  const Run read_by_line = run_once(flavor, by_line, answers, input, true);
  check_run(read_by_line, input, is_mac);
  if (reads_the_same_by_line(flavor, input) && !(read_by_line == fast)) {
    __builtin_trap();
  }
  return 0;
}
