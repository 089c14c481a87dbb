/*
 * Checks a data file by running the same reader a run uses, with its console output discarded, and
 * turns what that reader does into findings. Checker is a ReadObserver: the reader calls its
 * text_line, data_line, end_marker and compact hooks as it reads, while FileChecker::check calls
 * start_call before each trrw_read, series_returned after each series, file_read after the last,
 * and finish at the end. A 999 that may be a value is held until the next data line or compact
 * header is known. With the by_line option the file is planned by plan_by_line and handed to
 * report_by_line instead. report_text formats a report, check_status maps it to 0, 1 or 2, and
 * check_files sweeps many paths and returns the highest status.
 */
#include "reformat/check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "format/fields.h"
#include "format/output.h"
#include "io/discard_stream.h"
#include "io/runtime.h"
#include "reformat/check_by_line.h"
#include "reformat/finding_text.h"
#include "reformat/read_observer.h"
#include "reformat/series_table.h"
#include "reformat/trrw.h"
#include "reformat/units.h"

namespace reformat {
namespace {

using namespace finding_text;

// Hears the reader, call by call, and keeps the findings of one file.
class Checker final : public ReadObserver {
 public:
  // Holds a reference to the caller's report, which must outlive the checker; every finding is
  // appended there.
  explicit Checker(FileReport& report) : report_(report) {}

  // Before each call of the reader.
  void start_call() {
    // Each reader call starts from a fresh Series, but early_end_ is kept, so a 999 noted in one
    // call is settled by the first data line or compact header of the next call.
    series_ = {};
    value_lines_.clear();
  }

  // After a call that returned a series.
  void series_returned(const SeriesBuffer& buffer);
  // After the call that found no further series, with what the unit met.
  void file_read(const io::ReadFacts& facts);
  // After the reading ended, whichever way: the findings in line order.
  void finish(const SeriesBuffer& buffer);

  void text_line(long line, const LineBuffer& text, int text_lines) override;
  void data_line(long line, const LineBuffer& text,
                 const MeasurementLine& fields, int taken,
                 std::int32_t stored) override;
  // Records the marker of this call's series; check_markers compares it with the file's first one.
  void end_marker(std::int32_t marker) override { series_.marker = marker; }
  void file_ended() override;
  void compact_opened(long line) override {
    // A compact header is never a data line of the 999's series, so the held 999 is settled with
    // no next line: only values after it on its own line can make it a finding.
    settle_early_end(line, nullptr);
    series_.compact_line = line;
  }
  void compact_without_header() override;
  void compact_values(CompactEnd end, long line) override {
    // Only a compact read that did not end normally is kept; it is reported when the series is
    // returned or at finish.
    if (end != CompactEnd::read) {
      series_.compact_fault = {end, line};
    }
  }

 private:
  // The series that the current call reads.
  struct Series {
    // Zero means no series is open; text_line and file_ended rely on that.
    int data_lines = 0;
    long first_line = 0;  // its first data line, or the line with "#"
    SeriesId id{};        // columns 1-8 of its first data line
    std::int32_t first_year = 0;
    // ran_on and jumped make runs-on and year-jump at most one finding each per series.
    bool ran_on = false;
    bool jumped = false;
    // Stays true only while every data line of the series holds end marks and nothing else.
    bool only_end_marks = true;
    std::int32_t marker = 0;
    long compact_line = 0;  // 0: not a compact series
    std::optional<std::pair<CompactEnd, long>> compact_fault;
    // Makes blank-as-zero at most one finding per series.
    bool blank_found = false;
    // A blank-as-zero on a line of end marks only, which counts only if
    // the series is returned.
    std::optional<Finding> blank_held;
  };

  // A 999 that closed a series with more of it in sight: what the next
  // data line is needs to be known before it is reported.
  struct EarlyEnd {
    // The findings' size when the 999 was noted, so its finding is inserted before those made
    // after it rather than appended.
    std::size_t position = 0;  // where its finding goes among the findings
    long line = 0;
    SeriesId line_id{};  // columns 1-8 of its line
    std::string series;  // the series it ends, named
    int field = 0;       // from 1
    std::int64_t year = 0;
    // Counts fields past the ones the line takes too, since the reading by line reads on there.
    int values_after = 0;  // the non-blank fields after it that its line takes
  };

  void add(long line, Severity severity, std::string_view id,
           std::string message) {
    report_.findings.push_back({line, severity, id, std::move(message)});
  }
  // Uses series_.first_line, so it names only the series of the current call.
  std::string series_name(std::span<const char> id) const {
    return "series " + quoted(id) + " from line " +
           std::to_string(series_.first_line);
  }
  void check_first_line(long line, const LineBuffer& text,
                        const MeasurementLine& fields, int taken);
  void check_later_line(long line, const MeasurementLine& fields,
                        std::int32_t stored);
  void check_blank_fields(long line, const LineBuffer& text, int read,
                          std::int32_t stored);
  void note_999(long line, const LineBuffer& text,
                const MeasurementLine& fields, int at);
  // What the data line after a 999 is; none: the reading met no such line.
  void settle_early_end(long next_line, const MeasurementLine* next);
  void report_compact_fault(const SeriesBuffer& buffer);
  void check_values(const SeriesBuffer& buffer);
  void check_markers(const SeriesBuffer& buffer);

  FileReport& report_;
  Series series_;
  // At most one 999 is held at a time.
  std::optional<EarlyEnd> early_end_;
  // Per data line of the series: the values stored before it, and its line.
  std::vector<std::pair<std::int32_t, long>> value_lines_;
  // Spans the whole file, keyed by identifier text, so a repeat names the line of the first series
  // with that identifier.
  std::unordered_map<std::string, long> first_line_of_id_;
  // Zero until a returned series has an end marker.
  std::int32_t first_marker_ = 0;
  bool markers_mixed_ = false;
  bool end_mark_noted_ = false;
  // Widened by each returned series and handed to add_refusal once the file is read.
  std::int32_t table_first_year_ = k_span_first_start;
  std::int32_t table_last_year_ = k_span_last_start;
};

void Checker::text_line(long line, const LineBuffer&, int text_lines) {
  // Past the limit a run stops here; the finding notes whether any series was returned and names
  // the open series, and no text-in-series finding is added for the same line.
  if (text_lines > k_most_text_lines) {
    report_.findings.push_back(too_many_text_lines(
        line, text_lines, report_.series != 0,
        series_.data_lines > 0 ? series_name(series_.id) : std::string()));
    return;
  }
  // Data lines read and no end yet: the text line falls inside a series.
  if (series_.data_lines > 0) {
    report_.findings.push_back(text_in_series(line, series_name(series_.id)));
  }
}

void Checker::data_line(long line, const LineBuffer& text,
                        const MeasurementLine& fields, int taken,
                        std::int32_t stored) {
  ++series_.data_lines;
  // ANDed over lines, so one line with a value clears it for the series.
  series_.only_end_marks = series_.only_end_marks && holds_only_end_marks(text);
  value_lines_.emplace_back(stored, line);
  if (series_.data_lines == 1) {
    // The first data line of a call settles any 999 held from the series before.
    settle_early_end(line, &fields);
    series_.first_line = line;
    series_.id = fields.id;
    series_.first_year = fields.year;
    check_first_line(line, text, fields, taken);
  } else {
    check_later_line(line, fields, stored);
  }
  const auto values = fields.fields.begin();
  // read is the index of the first end marker among the taken fields, or taken if none: with taken
  // 10 and a 999 at index 4, read is 4 and fields 0 to 3 are values.
  const int read = static_cast<int>(
      std::find_if(values, values + taken, is_end_marker) - values);
  check_blank_fields(line, text, read, stored);
  // Only a 999 is held as a possible value; a -9999 ends the series with nothing to settle.
  if (read < taken &&
      fields.fields[static_cast<std::size_t>(read)] == k_end_hundredths) {
    note_999(line, text, fields, read);
  }
}

void Checker::check_first_line(long line, const LineBuffer& text,
                               const MeasurementLine& fields, int taken) {
  // Columns 8 and 9 in 1-based terms: a '-' before a digit there is kept in the 8-column
  // identifier and lost from the year.
  if (text[7] == '-' && text[8] >= '0' && text[8] <= '9') {
    add(line, Severity::warning, "sign-lost",
        "series " + quoted(fields.id) +
            " has '-' in column 8 and its year from column 9: a run reads "
            "year " +
            std::to_string(fields.year) +
            ", and the '-' stays in the identifier");
  }
  const auto first = fields.fields.begin();
  // An end marker among the taken fields ends the series on this line, so what lies beyond is not
  // lost to it.
  if (std::any_of(first, first + taken, is_end_marker)) {
    return;
  }
  const auto later =
      std::find_if(first + taken, fields.fields.end(), is_end_marker);
  std::vector<std::string> skipped;
  std::vector<std::int64_t> years;
  // Non-blank fields between the taken ones and the next end marker, or the line's last field, are
  // dropped; with year 1850 and taken 8, field index 8 stands for 1858.
  for (int j = taken; j < later - first; ++j) {
    if (!is_blank_field(text, j)) {
      skipped.push_back(
          std::to_string(fields.fields[static_cast<std::size_t>(j)]));
      years.push_back(std::int64_t{fields.year} + j);
    }
  }
  if (!skipped.empty()) {
    add(line, Severity::warning, "values-skipped",
        "series " + quoted(fields.id) + " from " + std::to_string(fields.year) +
            " takes " + plural(taken, "value") + " from this line; the " +
            (skipped.size() == 1 ? std::string("value")
                                 : std::string("values")) +
            " after them (" + listed(skipped) + ", for " + years_text(years) +
            ") " + (skipped.size() == 1 ? "is" : "are") + " not read");
  }
  // An end marker past the taken fields is never seen, so the series goes on into the following
  // lines.
  if (later != fields.fields.end()) {
    add(line, Severity::warning, "marker-skipped",
        "series " + quoted(fields.id) + " from " + std::to_string(fields.year) +
            " takes " + plural(taken, "value") +
            " from this line; the end marker " + std::to_string(*later) +
            " in field " + std::to_string(later - first + 1) +
            " is not read, so the series runs on into the lines after it");
  }
}

void Checker::check_later_line(long line, const MeasurementLine& fields,
                               std::int32_t stored) {
  // Compares the whole identifier; a different one means the end marker was missed.
  if (!series_.ran_on &&
      !std::equal(fields.id.begin(), fields.id.end(), series_.id.begin())) {
    series_.ran_on = true;
    add(line, Severity::warning, "runs-on",
        series_name(series_.id) + " runs on into a line that names " +
            quoted(fields.id) +
            ": its end marker is missing or misplaced, so both are read as "
            "one series");
  }
  // The reader places values by count, not by the line's year: first year 1850 with 20 values
  // stored expects 1870, and a line saying 1880 is placed from 1870.
  const std::int64_t expected = std::int64_t{series_.first_year} + stored;
  if (!series_.jumped && fields.year != expected) {
    series_.jumped = true;
    add(line, Severity::warning, "year-jump",
        series_name(series_.id) + " goes on here with year " +
            std::to_string(fields.year) + ", but its values reach " +
            std::to_string(expected) +
            ": a run does not read the year and places these values from " +
            std::to_string(expected) + " on");
  }
}

// The fields before the end marker, or all that the line takes, are values;
// a blank one is stored as a zero, which is a measurement of its own.
void Checker::check_blank_fields(long line, const LineBuffer& text, int read,
                                 std::int32_t stored) {
  if (series_.blank_found) {
    return;
  }
  std::vector<std::int64_t> years;
  // Only fields before the end marker are stored; a blank at index j stands for first year +
  // stored + j.
  for (int j = 0; j < read; ++j) {
    if (is_blank_field(text, j)) {
      years.push_back(std::int64_t{series_.first_year} + stored + j);
    }
  }
  if (years.empty()) {
    return;
  }
  series_.blank_found = true;
  Finding finding{line, Severity::warning, "blank-as-zero",
                  series_name(series_.id) +
                      " has blank value fields here: a run stores a zero "
                      "value for " +
                      years_text(years)};
  // A line of end marks alone may belong to no returned series, so its finding waits for
  // series_returned.
  if (holds_only_end_marks(text)) {
    series_.blank_held = std::move(finding);
    return;
  }
  report_.findings.push_back(std::move(finding));
}

// A 999 is the end marker wherever the line takes it, but in a file in
// thousandths it is also a measurement of 0.999: more values after it on
// its line, or a next line that goes on with the year after it, say so.
void Checker::note_999(long line, const LineBuffer& text,
                       const MeasurementLine& fields, int at) {
  EarlyEnd early;
  early.line = line;
  early.line_id = fields.id;
  early.series = series_name(series_.id);
  early.field = at + 1;
  // The 999's own year is the line's year plus its index.
  early.year = std::int64_t{fields.year} + at;
  // Any value after it on the line, also past the fields the line takes:
  // the reading by line reads on there.
  for (int j = at + 1; j < static_cast<int>(fields.fields.size()); ++j) {
    early.values_after += is_blank_field(text, j) ? 0 : 1;
  }
  // Taken now, so the finding goes after those already made for this line and before any later
  // ones.
  early.position = report_.findings.size();
  early_end_ = std::move(early);
}

void Checker::settle_early_end(long next_line, const MeasurementLine* next) {
  if (!early_end_) {
    return;
  }
  // Moved out and reset before any return, so each held 999 is settled once.
  const EarlyEnd early = std::move(*early_end_);
  early_end_.reset();
  // A line without an identifier goes on with the series, read by line.
  const bool same_id =
      next != nullptr && (next->id == early.line_id ||
                          std::all_of(next->id.begin(), next->id.end(),
                                      [](char c) { return c == ' '; }));
  // The next line must start the year after the 999: a 999 for 1899 and a line from 1900.
  const bool goes_on = same_id && next->year == early.year + 1;
  // No values after it and no continuing line: the 999 is a plain end and nothing is reported.
  if (early.values_after == 0 && !goes_on) {
    return;
  }
  std::string message = early.series + " ends at the 999 in field " +
                        std::to_string(early.field) + " (" +
                        std::to_string(early.year) + "), though ";
  message += early.values_after > 0
                 ? std::string(early.values_after == 1 ? "a value follows"
                                                       : "values follow") +
                       " it on this line"
                 : "line " + std::to_string(next_line) + " goes on with " +
                       quoted(next->id) + " from " +
                       std::to_string(early.year + 1);
  std::vector<std::string> done = {"ends the series there"};
  if (early.values_after > 0) {
    done.push_back(early.values_after == 1
                       ? std::string("drops the value after it")
                       : "drops the " + std::to_string(early.values_after) +
                             " values after it");
  }
  done.push_back("reads the series in hundredths");
  // The next line carries the identifier, so a run opens a new series there.
  if (same_id) {
    done.push_back("starts a new series " + quoted(next->id) + " at line " +
                   std::to_string(next_line));
  }
  // Inserted at the held position, keeping findings for the same line in reading order.
  report_.findings.insert(
      report_.findings.begin() + static_cast<long>(early.position),
      Finding{early.line, Severity::warning, "early-end",
              message + ": a run " + listed(done)});
}

void Checker::file_ended() {
  // No data line in this call: nothing open to lose.
  if (series_.data_lines == 0) {
    return;
  }
  // A series with values and no end is dropped; one made of end marks only gets a single note per
  // file.
  if (!series_.only_end_marks) {
    add(series_.first_line, Severity::warning, "lost-at-end",
        "series " + quoted(series_.id) +
            " has no end marker before the end of the file: a run drops it");
  } else if (!end_mark_noted_) {
    end_mark_noted_ = true;
    report_.findings.push_back(end_of_file_mark(series_.first_line));
  }
}

void Checker::compact_without_header() {
  report_.findings.push_back(compact_no_header(series_.compact_line));
}

void Checker::report_compact_fault(const SeriesBuffer& buffer) {
  // Reset after reporting, so series_returned and finish never report the same fault twice.
  if (!series_.compact_fault) {
    return;
  }
  const auto [end, line] = *series_.compact_fault;
  series_.compact_fault.reset();
  report_.findings.push_back(
      compact_fault(end, line, buffer.count, buffer.id, series_.compact_line));
}

void Checker::series_returned(const SeriesBuffer& buffer) {
  if (series_.compact_line != 0) {
    // A compact series is named and placed at its header line.
    series_.first_line = series_.compact_line;
  }
  report_compact_fault(buffer);
  // The series is returned, so a held blank-as-zero now counts.
  if (series_.blank_held) {
    report_.findings.push_back(std::move(*series_.blank_held));
  }
  ++report_.series;
  widen_span(table_first_year_, table_last_year_, buffer.first_year,
             buffer.count);
  widen_value_years(report_.has_years, report_.first_year, report_.last_year,
                    buffer.first_year, buffer.count);
  const std::string id(buffer.id.begin(), buffer.id.end());
  // try_emplace keeps the first line for an identifier; a later one finds it and reports
  // duplicate-id.
  const auto [earlier, is_first] =
      first_line_of_id_.try_emplace(id, series_.first_line);
  if (!is_first) {
    add(series_.first_line, Severity::warning, "duplicate-id",
        "series " + quoted(buffer.id) +
            " has the identifier of the series from line " +
            std::to_string(earlier->second) +
            ": the column file has two columns headed " + quoted(buffer.id));
  }
  check_values(buffer);
  check_markers(buffer);
}

void Checker::check_values(const SeriesBuffer& buffer) {
  // Clamps a negative count to zero and never reads past the values held.
  const std::size_t stored = std::min(
      buffer.values.size(),
      static_cast<std::size_t>(std::max(buffer.count, std::int32_t{0})));
  const auto values = buffer.values.begin();
  // Only the first value that is not missing and shows as asterisks is reported.
  const auto wide =
      std::find_if(values, values + static_cast<long>(stored), [](float value) {
        return value != missing_value && shows_as_asterisks(value);
      });
  if (wide == values + static_cast<long>(stored)) {
    return;
  }
  long line = series_.first_line;
  // For data lines, the finding points at the line that held the value; a compact series stays at
  // its header.
  if (series_.compact_line == 0) {
    const auto index = static_cast<std::int32_t>(wide - values);
    // The last data line whose values start at or before this one.
    const auto holder = std::partition_point(
        value_lines_.begin(), value_lines_.end(),
        [&](const auto& entry) { return entry.first <= index; });
    line = std::prev(holder)->second;
  }
  report_.findings.push_back(wide_value(line, buffer.id, *wide));
}

void Checker::check_markers(const SeriesBuffer& buffer) {
  if (series_.marker == 0) {
    return;
  }
  // The first series with a marker sets the file's marker; a later different one is reported once.
  if (first_marker_ == 0) {
    first_marker_ = series_.marker;
    return;
  }
  if (markers_mixed_ || series_.marker == first_marker_) {
    return;
  }
  markers_mixed_ = true;
  report_.findings.push_back(mixed_markers(series_.first_line, buffer.id,
                                           series_.marker, first_marker_));
}

void Checker::file_read(const io::ReadFacts& facts) {
  // Carriage returns with no line feeds make the whole file one line to the reader.
  if (facts.cr_seen && !facts.lf_seen) {
    report_.findings.push_back(cr_line_ends());
  }
  add_refusal(report_.findings, report_.series, table_first_year_,
              table_last_year_);
}

// Runs after a normal end and after a stop alike.
void Checker::finish(const SeriesBuffer& buffer) {
  // A compact header may state -999 values: the reader then reports no
  // further series, after the read of its values.
  report_compact_fault(buffer);
  // With no next line, a held 999 is reported only if values follow it on its line.
  settle_early_end(0, nullptr);
  // Stable, so findings on one line keep their order.
  std::stable_sort(
      report_.findings.begin(), report_.findings.end(),
      [](const Finding& a, const Finding& b) { return a.line < b.line; });
}

std::string_view severity_word(Severity severity) {
  switch (severity) {
    case Severity::note:
      return "note";
    case Severity::warning:
      return "warning";
    case Severity::error:
      return "error";
  }
  return "";
}

}  // namespace

FileChecker::FileChecker(const Flavor& flavor, const CheckOptions& options)
    : flavor_(flavor), options_(options) {
  // Changes the checker's own copy of the flavor only.
  flavor_.format.fast_data_lines = options.fast_data_lines;
}

FileChecker::~FileChecker() = default;

FileReport FileChecker::check(const std::string& path) {
  const Flavor& flavor = flavor_;
  FileReport report;
  io::Settings settings = io::with_environment(flavor.io);
  // A check must not pause after a failure the way a run can.
  settings.wait_after_failure = false;
  // The reader's console echoes and messages belong to a run, not a check.
  io::DiscardStream console;
  io::DiscardStream errors;
  // An empty stream, so any question the runtime asks gets no answer.
  std::istringstream no_answers;
  io::Runtime runtime(settings, no_answers, console, errors);
  ReaderContext context(runtime, flavor.format);
  const auto unreadable = [&](const io::Outcome& outcome) {
    // Drops any findings made so far: an unreadable file reports only its failure.
    report = FileReport{};
    report.unreadable = io::failure_text(outcome, settings.system_texts);
    return report;
  };
  if (options_.by_line) {
    return check_by_line(context, path, unreadable);
  }
  Checker checker(report);
  context.observer = &checker;
  try {
    // The buffer is made once and reused for every file this checker checks.
    if (!buffer_) {
      buffer_ = std::make_unique<SeriesBuffer>();
    }
    if (io::Outcome opened =
            runtime.open_unit(k_input_unit, path, "OLD", "READ");
        !opened) {
      return unreadable(opened);
    }
    SeriesBuffer& buffer = *buffer_;
    // Each file's series numbering starts again.
    buffer.series_no = 0;
    for (;;) {
      checker.start_call();
      trrw_read(context, buffer.id, buffer.first_year, buffer.count,
                buffer.values, buffer.series_no, k_input_unit, 0);
      // The reader signals with this count that it found no further series.
      if (buffer.count == k_no_series) {
        break;
      }
      checker.series_returned(buffer);
    }
    checker.file_read(runtime.read_facts(k_input_unit));
    require(runtime, runtime.close_unit(k_input_unit));
  } catch (const io::RunEnd& end) {
    // Status -1 is a read failure; any other end is a stop, and the findings up to it are kept.
    if (end.status == -1) {
      return unreadable(end.failure);
    }
    // A stop: the reader reads no further in this file.
  } catch (const std::bad_alloc&) {
    return unreadable(io::Outcome::failure(io::k_buffer_allocation_failed,
                                           "READ", k_input_unit));
  }
  checker.finish(*buffer_);
  return report;
}

template <typename Unreadable>
FileReport FileChecker::check_by_line(ReaderContext& context,
                                      const std::string& path,
                                      const Unreadable& unreadable) {
  io::Runtime& runtime = context.runtime;
  // Compact headers are heard by this listener; the plan gathers everything else.
  CompactListener compact;
  context.observer = &compact;
  LinePlan plan;
  // Stays empty if a stop ends the reading before the unit's facts are taken.
  std::optional<io::ReadFacts> facts;
  try {
    if (io::Outcome opened =
            runtime.open_unit(k_input_unit, path, "OLD", "READ");
        !opened) {
      return unreadable(opened);
    }
    plan_by_line(context, k_input_unit, 0, plan);
    facts = runtime.read_facts(k_input_unit);
    require(runtime, runtime.close_unit(k_input_unit));
  } catch (const io::RunEnd& end) {
    if (end.status == -1) {
      return unreadable(end.failure);
    }
    // A stop: what was read before it is planned.
    settle_plan(plan);
  } catch (const std::bad_alloc&) {
    return unreadable(io::Outcome::failure(io::k_buffer_allocation_failed,
                                           "READ", k_input_unit));
  }
  FileReport report;
  report_by_line(plan, compact, facts, report);
  return report;
}

FileReport check_file(const Flavor& flavor, const std::string& path,
                      const CheckOptions& options) {
  // Makes a checker for one file; check_files keeps one across many to reuse its buffer.
  return FileChecker(flavor, options).check(path);
}

std::string report_text(std::string_view name, const FileReport& report) {
  const std::string file(name);
  // An unreadable file gives one line and no summary.
  if (!report.unreadable.empty()) {
    return file + ": error: " + report.unreadable + " [unreadable]\n";
  }
  std::string text;
  // Counted by each severity's integer value and summed into the closing line.
  long counts[3] = {0, 0, 0};
  for (const Finding& finding : report.findings) {
    ++counts[static_cast<int>(finding.severity)];
    text += file;
    if (finding.line > 0) {
      text += ':';
      text += std::to_string(finding.line);
    }
    text += ": ";
    text += severity_word(finding.severity);
    text += ": " + finding.message + " [" + std::string(finding.id) + "]\n";
  }
  text += file + ": ";
  if (report.series == 0) {
    text += "no series";
  } else {
    text += std::to_string(report.series) + " series, ";
    text += report.has_years ? std::to_string(report.first_year) + " to " +
                                   std::to_string(report.last_year)
                             : std::string("no values");
  }
  text += "; " + plural(counts[static_cast<int>(Severity::warning)], "warning");
  text += ", " + plural(counts[static_cast<int>(Severity::error)], "error");
  text += ", " + plural(counts[static_cast<int>(Severity::note)], "note");
  return text + "\n";
}

int check_status(const FileReport& report) {
  // 2 for an unreadable file or any error, 1 if any warning, else 0, so notes alone leave it 0.
  if (!report.unreadable.empty()) {
    return 2;
  }
  int status = 0;
  for (const Finding& finding : report.findings) {
    if (finding.severity == Severity::error) {
      return 2;
    }
    if (finding.severity == Severity::warning) {
      status = 1;
    }
  }
  return status;
}

int check_files(const Flavor& flavor, std::span<const std::string> paths,
                std::ostream& out, const CheckOptions& options) {
  const std::string_view line_end = io::line_end_text(flavor.io.line_end);
  int status = 0;
  FileChecker checker(flavor, options);
  for (const std::string& path : paths) {
    const FileReport report = checker.check(path);
    status = std::max(status, check_status(report));
    const std::string report_lines = report_text(path, report);
    std::string_view text = report_lines;
    // One report at a time, so that a long sweep shows its progress.
    std::string written;
    // Each '\n' becomes the flavor's line end; report_text ends every line with '\n', so nothing
    // is left over.
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;
         text.remove_prefix(end + 1)) {
      written.append(text.substr(0, end));
      written.append(line_end);
    }
    // Flushed after each file, so a long sweep shows its progress.
    out << written << std::flush;
  }
  // The highest status of all files checked.
  return status;
}

}  // namespace reformat
