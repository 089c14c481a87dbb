/*
 * Turns the plan that the reading by line makes of a file into findings on a FileReport.
 * report_by_line walks the plan's series in order. A compact series goes to check_compact, which
 * matches the listener's faults to it by line. Every other series gets a SeriesCheck, whose run
 * calls its checks in a fixed order, each appending to the one findings vector. Findings for the
 * whole file follow: mixed end markers, compact blocks without a header, the stop at too many text
 * lines, CR line ends and the refusal. Then the columns are counted and their years widened, and
 * the findings are stably sorted by line.
 */
#include "reformat/check_by_line.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "reformat/finding_text.h"
#include "reformat/trrw.h"

namespace reformat {
namespace {

using namespace finding_text;

// Put before every note of the reading by line, both from SeriesCheck::note and from the
// column-less series note; warnings go out without it.
constexpr std::string_view k_read_by_line = "read by line: ";

// raw is in hundredths; a thousandths series divides once more by ten, so raw 1234 gives 12.34, or
// 1.234 in thousandths, both as float.
float value_of(const LineValue& value, bool thousandths) {
  const float hundredths = static_cast<float>(value.raw) * 0.01f;
  return thousandths ? hundredths * 0.1f : hundredths;
}

// unit_from 1 and -1 name the marker that the unit was taken from; any other value means that no
// end marker exists in the file.
std::string unit_words(const LineSeries& series) {
  const std::string unit = series.thousandths ? "thousandths" : "hundredths";
  switch (series.unit_from) {
    case 1:
      return unit + ", the unit of the next end marker";
    case -1:
      return unit + ", the unit of the last end marker before it";
    default:
      return unit + ", as the file has no end marker";
  }
}

// An end-of-file mark's identifier holds only blanks and the \x1a character; one other character
// makes it a real series.
bool is_end_mark_id(const SeriesId& id) {
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return c == ' ' || c == '\x1a'; });
}

// The findings of one decadal series.
class SeriesCheck {
 public:
  // Keeps references to the plan, the id map and the findings, so all three must outlive the
  // check; name_ is built once, as "series", the quoted id, and "from line" with the series' first
  // line.
  SeriesCheck(const LinePlan& plan, int index,
              const std::map<SeriesId, int>& first_column_of_id,
              std::vector<Finding>& findings)
      : plan_(plan),
        first_column_of_id_(first_column_of_id),
        series_(plan.series[static_cast<std::size_t>(index)]),
        index_(index),
        findings_(findings),
        name_("series " + quoted(series_.id) + " from line " +
              std::to_string(series_.first_line)) {}

  // The findings are appended in this order; the final stable sort by line keeps this order among
  // findings of the same line.
  void run() {
    first_line();
    later_lines();
    blank_fields();
    held_999s();
    ending();
    text_lines();
    first_wide_value();
  }

 private:
  // Only notes get the k_read_by_line prefix; warn leaves its message as given.
  void note(long line, std::string_view id, const std::string& message) {
    findings_.push_back(
        {line, Severity::note, id, std::string(k_read_by_line) + message});
  }
  void warn(long line, std::string_view id, std::string message) {
    findings_.push_back({line, Severity::warning, id, std::move(message)});
  }

  // The fields that the classic reading takes from a first line.
  int taken() const { return 11 - decade_slot(series_.first_line_year); }

  // The sign note stands on the series' first line even when the series has no data line.
  void first_line() {
    if (series_.sign_in_column_8) {
      note(series_.first_line, "sign-lost",
           "series " + quoted(series_.id) + " starts in " +
               std::to_string(series_.first_line_year));
    }
    if (series_.lines.empty()) {
      return;
    }
    const SeriesLine& line = series_.lines.front();
    // Fields from index taken() on are those past the classic reading's share of the first line;
    // with taken() 4 and count 10, fields 4 to 9 are looked at, and blank ones are skipped.
    std::vector<std::int64_t> years;
    for (std::uint32_t k = static_cast<std::uint32_t>(taken()); k < line.count;
         ++k) {
      const LineValue& value = series_.values[line.first + k];
      if (!value.blank) {
        years.push_back(value.year);
      }
    }
    if (!years.empty()) {
      note(line.line, "values-skipped",
           name_ +
               " takes the values after its first line's decade from "
               "this line too, for " +
               years_text(years));
    }
    // Only a series ended by a marker on its first line, in a field past taken(), gets this note.
    const bool has_marker = series_.end == LineSeriesEnd::hundredths ||
                            series_.end == LineSeriesEnd::thousandths;
    if (has_marker && series_.last_line == line.line &&
        series_.end_field > taken()) {
      note(line.line, "marker-skipped",
           "the end marker in field " + std::to_string(series_.end_field) +
               " ends " + name_ + " here");
    }
  }

  // A line whose year is not the one the classic reading would give it
  // is placed by its own year; one that gives a year again takes its place.
  void later_lines() {
    // given holds every year of the earlier lines, and latest the greatest of them; a year counts
    // as given again only when both hold.
    std::set<std::int32_t> given;
    std::int32_t latest = 0;
    bool noted = false;
    bool warned = false;
    for (std::size_t k = 0; k < series_.lines.size(); ++k) {
      const SeriesLine& line = series_.lines[k];
      std::vector<std::int64_t> again;
      // The repeats are gathered before this line's years are added, so a year twice within one
      // line is not a repeat unless an earlier line gave it.
      for (std::uint32_t j = 0; j < line.count; ++j) {
        const std::int32_t year = series_.values[line.first + j].year;
        if (k > 0 && (year <= latest && given.count(year) != 0)) {
          again.push_back(year);
        }
      }
      for (std::uint32_t j = 0; j < line.count; ++j) {
        const std::int32_t year = series_.values[line.first + j].year;
        given.insert(year);
        latest = std::max(latest, year);
      }
      // The first line and an empty line are never judged, but their years still count as given.
      if (k == 0 || line.count == 0) {
        continue;
      }
      std::sort(again.begin(), again.end());
      again.erase(std::unique(again.begin(), again.end()), again.end());
      // Only the first line with repeats warns; every such line skips the jump note, as its place
      // is settled by its years.
      if (!again.empty()) {
        if (!warned) {
          warned = true;
          warn(line.line, "year-jump",
               name_ + " gives years already given here (" + years_text(again) +
                   "): read by line, this line's values take their place");
        }
        continue;
      }
      const std::int64_t expected = std::int64_t{series_.first_line_year} +
                                    taken() + 10 * (std::int64_t(k) - 1);
      if (!noted && line.year != expected) {
        noted = true;
        note(line.line, "year-jump",
             name_ + " goes on here from " + std::to_string(line.year) +
                 ", as the line says");
      }
    }
  }

  // Only the first line with blank fields gets a note; the return ends the search.
  void blank_fields() {
    for (const SeriesLine& line : series_.lines) {
      std::vector<std::int64_t> years;
      for (std::uint32_t j = 0; j < line.count; ++j) {
        const LineValue& value = series_.values[line.first + j];
        if (value.blank) {
          years.push_back(value.year);
        }
      }
      if (!years.empty()) {
        note(line.line, "blank-as-zero",
             "the blank fields of " + name_ + " here are missing values, for " +
                 years_text(years));
        return;
      }
    }
  }

  // A held 999 that is neither a value nor followed gives no finding.
  void held_999s() {
    for (const Held999& held : series_.held_999s) {
      const std::string which = "the 999 in field " +
                                std::to_string(held.field) + " (" +
                                std::to_string(held.year) + ")";
      if (held.is_value) {
        note(held.line, "early-end",
             which + " of " + name_ +
                 " is a value, 0.999, as the series ends with -9999");
      } else if (held.followed) {
        warn(held.line, "early-end",
             which + " ends " + name_ +
                 " although more of it follows: read by line, it stays the "
                 "end marker, as the series read on past it does not end "
                 "with -9999; the series is read in hundredths" +
                 (held.values_after > 0
                      ? std::string(", and the values after it on this line "
                                    "are not read")
                      : std::string()));
      }
    }
  }

  // Runs only for a series with a column; series_.column counts from 1, so column - 1 indexes
  // plan_.columns.
  void ending() {
    if (series_.column == 0) {
      return;  // a series with no value and no end marker: see the file
    }
    // The runs-on note stands on the line naming the next identifier; the lost-at-end note stands
    // on the series' first line.
    if (series_.end == LineSeriesEnd::identifier) {
      note(series_.next_line, "runs-on",
           name_ + " ends before this line, which names " +
               quoted(series_.next_id) + "; without an end marker it is read " +
               "in " + unit_words(series_));
    } else if (series_.end == LineSeriesEnd::file_end) {
      note(series_.first_line, "lost-at-end",
           name_ + " has no end marker before the end of the file; it is " +
               "kept, in " + unit_words(series_));
    }
    const LineColumn& column =
        plan_.columns[static_cast<std::size_t>(series_.column - 1)];
    const LineSeries& first =
        plan_.series[static_cast<std::size_t>(column.series.front())];
    // A series that is not the first of its column is a joined piece: it gets the note and skips
    // the identifier check, which the first series of the column makes.
    if (column.series.front() != index_) {
      note(series_.first_line, "duplicate-id",
           name_ + " joins the column of the series from line " +
               std::to_string(first.first_line) +
               ", as another piece of one sample");
      return;
    }
    // first_column_of_id_ holds the lowest column index for each id; when this column is it, no
    // earlier column shares the id.
    const int earliest = first_column_of_id_.at(series_.id);
    if (earliest == series_.column - 1) {
      return;
    }
    const LineColumn& other = plan_.columns[static_cast<std::size_t>(earliest)];
    const LineSeries& earlier =
        plan_.series[static_cast<std::size_t>(other.series.front())];
    warn(series_.first_line, "duplicate-id",
         "series " + quoted(series_.id) +
             " has the identifier of the series from line " +
             std::to_string(earlier.first_line) +
             " and gives years that it gives too: the column file has two "
             "columns headed " +
             quoted(series_.id));
  }

  // Text lines between two data lines of the series.
  void text_lines() {
    // Only text lines before the series' last data line are inside it; later ones fall after it.
    if (series_.lines.empty()) {
      return;
    }
    const long last = series_.lines.back().line;
    for (const long line : series_.text_lines) {
      if (line < last) {
        findings_.push_back(text_in_series(line, name_));
      }
    }
  }

  // Stops at the first non-blank value too wide to print, so a series gives at most one such
  // finding.
  void first_wide_value() {
    for (const SeriesLine& line : series_.lines) {
      for (std::uint32_t j = 0; j < line.count; ++j) {
        const LineValue& value = series_.values[line.first + j];
        if (!value.blank &&
            shows_as_asterisks(value_of(value, series_.thousandths))) {
          findings_.push_back(finding_text::wide_value(
              line.line, series_.id, value_of(value, series_.thousandths)));
          return;
        }
      }
    }
  }

  const LinePlan& plan_;
  const std::map<SeriesId, int>& first_column_of_id_;
  const LineSeries& series_;
  const int index_;
  std::vector<Finding>& findings_;
  const std::string name_;
};

// A fault belongs to this series when its '#' line is the series' first line; like the decadal
// check, only the first wide value is reported, and missing values are skipped.
void check_compact(const LineSeries& series, const CompactListener& compact,
                   std::vector<Finding>& findings) {
  for (const CompactListener::Fault& fault : compact.faults()) {
    if (fault.compact_line == series.first_line) {
      findings.push_back(compact_fault(fault.end, fault.line,
                                       series.compact_count, series.id,
                                       series.first_line));
    }
  }
  for (const float value : series.compact_values) {
    if (value != missing_value && shows_as_asterisks(value)) {
      findings.push_back(wide_value(series.first_line, series.id, value));
      return;
    }
  }
}

}  // namespace

void report_by_line(const LinePlan& plan, const CompactListener& compact,
                    const std::optional<io::ReadFacts>& facts,
                    FileReport& report) {
  std::vector<Finding>& findings = report.findings;
  // try_emplace keeps the first index of an id, so the map holds each identifier's lowest column.
  std::map<SeriesId, int> first_column_of_id;
  for (int k = 0; k < static_cast<int>(plan.columns.size()); ++k) {
    first_column_of_id.try_emplace(plan.columns[static_cast<std::size_t>(k)].id,
                                   k);
  }
  // 0 means no marker seen yet; 999 stands for a hundredths end and -9999 for a thousandths end,
  // and only the first disagreement is reported.
  std::int32_t first_marker = 0;
  bool markers_mixed = false;
  bool end_mark_noted = false;
  for (int index = 0; index < static_cast<int>(plan.series.size()); ++index) {
    const LineSeries& series = plan.series[static_cast<std::size_t>(index)];
    if (series.end == LineSeriesEnd::compact) {
      check_compact(series, compact, findings);
      continue;
    }
    SeriesCheck(plan, index, first_column_of_id, findings).run();
    // A column-less series whose id is an end-of-file mark gets a single finding for the whole
    // file, however many such series there are.
    if (series.column == 0) {
      if (!is_end_mark_id(series.id)) {
        findings.push_back({series.first_line, Severity::note, "blank-as-zero",
                            std::string(k_read_by_line) + "series " +
                                quoted(series.id) + " from line " +
                                std::to_string(series.first_line) +
                                " holds no value and no end marker: it "
                                "makes no column"});
      } else if (!end_mark_noted) {
        end_mark_noted = true;
        findings.push_back(end_of_file_mark(series.first_line));
      }
    }
    if (series.end != LineSeriesEnd::hundredths &&
        series.end != LineSeriesEnd::thousandths) {
      continue;
    }
    const std::int32_t marker =
        series.end == LineSeriesEnd::hundredths ? 999 : -9999;
    if (first_marker == 0) {
      first_marker = marker;
    } else if (!markers_mixed && marker != first_marker) {
      markers_mixed = true;
      findings.push_back(
          mixed_markers(series.first_line, series.id, marker, first_marker));
    }
  }
  // Each line in the list is the '#' line of a compact block that opened without a header.
  for (const long line : compact.without_header()) {
    findings.push_back(compact_no_header(line));
  }
  // A non-zero stop_line means that the reading stopped at too many text lines; the series text
  // stays empty when no series was open there.
  if (plan.stop_line != 0) {
    findings.push_back(too_many_text_lines(
        plan.stop_line, k_most_text_lines + 1, !plan.series.empty(),
        plan.stop_series_line == 0
            ? std::string()
            : "series " + quoted(plan.stop_series_id) + " from line " +
                  std::to_string(plan.stop_series_line)));
  }
  // report.series counts columns, not plan series, so the joined pieces of one sample count once;
  // the span and the years of values are widened per column.
  std::int32_t table_first_year = k_span_first_start;
  std::int32_t table_last_year = k_span_last_start;
  for (const LineColumn& column : plan.columns) {
    ++report.series;
    widen_span(table_first_year, table_last_year, column.first_year,
               column.count);
    widen_value_years(report.has_years, report.first_year, report.last_year,
                      column.first_year, column.count);
  }
  // The line-end and refusal findings are added only when facts came back, that is when the
  // reading reached the end of the file.
  if (facts) {
    if (facts->cr_seen && !facts->lf_seen) {
      findings.push_back(cr_line_ends());
    }
    add_refusal(findings, report.series, table_first_year, table_last_year);
  }
  std::stable_sort(
      findings.begin(), findings.end(),
      [](const Finding& a, const Finding& b) { return a.line < b.line; });
}

}  // namespace reformat
