// The file check of the reading by line: its findings come from the plan
// that the reading makes of the file, with the ids of the classic check. A
// finding that this reading settles is a note that says what it did
// instead; what it cannot settle stays a warning.
#pragma once

#include <optional>
#include <vector>

#include "io/runtime.h"
#include "reformat/by_line.h"
#include "reformat/check.h"
#include "reformat/read_observer.h"

namespace reformat {

// Hears only what the compact reader meets; the rest the plan holds.
class CompactListener final : public ReadObserver {
 public:
  struct Fault {
    CompactEnd end;
    long line;          // the last line read
    long compact_line;  // the line with '#'
  };

  void text_line(long, const LineBuffer&, int) override {}
  void data_line(long, const LineBuffer&, const MeasurementLine&, int,
                 std::int32_t) override {}
  void end_marker(std::int32_t) override {}
  void file_ended() override {}
  void compact_opened(long line) override { compact_line_ = line; }
  void compact_without_header() override {
    without_header_.push_back(compact_line_);
  }
  void compact_values(CompactEnd end, long line) override {
    if (end != CompactEnd::read) {
      faults_.push_back({end, line, compact_line_});
    }
  }

  const std::vector<long>& without_header() const { return without_header_; }
  const std::vector<Fault>& faults() const { return faults_; }

 private:
  long compact_line_ = 0;
  std::vector<long> without_header_;
  std::vector<Fault> faults_;
};

// The series, years and findings of a file read by line. facts: what the
// unit met, when the reading came to the end of the file.
void report_by_line(const LinePlan& plan, const CompactListener& compact,
                    const std::optional<io::ReadFacts>& facts,
                    FileReport& report);

}  // namespace reformat
