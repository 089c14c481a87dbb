// The file check: each file is read as a run's first pass reads it, by the
// same readers, and what they did with the lines that a run misreads comes
// back as findings. No file is written.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reformat/flavor.h"

namespace reformat {

enum class Severity { note, warning, error };

struct Finding {
  long line = 0;  // from 1; 0 for the file as a whole
  Severity severity = Severity::note;
  std::string_view id;  // the check id, fixed for other tools to count on
  std::string message;
};

struct CheckOptions {
  bool fast_data_lines = true;  // off: every data line takes the internal read
  bool by_line = false;  // the reading by line instead of the classic one
};

struct FileReport {
  // Empty when the file was read; else why it could not be, in the
  // flavour's words, and nothing else is known.
  std::string unreadable;
  std::int32_t series = 0;  // the series the reader returned
  // The first and last year of the values read; none when no series holds
  // a value.
  bool has_years = false;
  std::int32_t first_year = 0;
  std::int32_t last_year = 0;
  std::vector<Finding> findings;  // in line order, the file's own first
};

struct SeriesBuffer;
struct ReaderContext;

// Checks one file after another, with one series buffer for them all.
class FileChecker {
 public:
  explicit FileChecker(const Flavor& flavor, const CheckOptions& options = {});
  ~FileChecker();
  FileChecker(const FileChecker&) = delete;
  FileChecker& operator=(const FileChecker&) = delete;

  FileReport check(const std::string& path);

 private:
  template <typename Unreadable>
  FileReport check_by_line(ReaderContext& context, const std::string& path,
                           const Unreadable& unreadable);

  Flavor flavor_;
  CheckOptions options_;
  std::unique_ptr<SeriesBuffer> buffer_;
};

FileReport check_file(const Flavor& flavor, const std::string& path,
                      const CheckOptions& options = {});

// The report's lines, each ended by LF: the findings, then the summary.
std::string report_text(std::string_view name, const FileReport& report);

// 0: no warning nor error; 1: a warning; 2: an error or an unreadable file.
int check_status(const FileReport& report);

// Checks every file in turn and writes each report to out with the
// flavour's line ends. Returns the worst status.
int check_files(const Flavor& flavor, std::span<const std::string> paths,
                std::ostream& out, const CheckOptions& options = {});

}  // namespace reformat
