#include "reformat/by_line.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "reformat/data_lines.h"

namespace reformat {
namespace {

constexpr std::int32_t k_end_thousandths = -9999;
constexpr int k_value_fields = 10;
constexpr long k_past_every_line = std::numeric_limits<long>::max();

bool is_blank_id(const SeriesId& id) {
  return std::all_of(id.begin(), id.end(), [](char c) { return c == ' '; });
}

// A line as the reading by line takes it.
struct Event {
  enum class Kind : unsigned char { data, text };
  Kind kind = Kind::data;
  bool echoed = false;      // text: echoed once already
  bool hash = false;        // '#' in column 80, read while a series was open
  bool sign = false;        // data: the year is columns 8-12
  int last = 0;             // data: the fields through the last non-blank one
  std::uint16_t blank = 0;  // data: bit n set when field n is blank
  long line = 0;
  MeasurementLine fields;  // data: identifier and year as this reading has
  LineBuffer text;         // text: the line, for its echo
};

// The identifier, the year and which value fields hold anything. A '-' in
// column 8 before a digit in column 9 is the year's sign: the identifier is
// columns 1-7.
void take_layout(const LineBuffer& text, Event& event) {
  if (text[7] == '-' && text[8] >= '0' && text[8] <= '9') {
    event.sign = true;
    event.fields.id[7] = ' ';
    event.fields.year = -event.fields.year;
  }
  constexpr char k_blanks[6] = {' ', ' ', ' ', ' ', ' ', ' '};
  for (int n = 0; n < k_value_fields; ++n) {
    if (std::memcmp(text.data() + 12 + 6 * n, k_blanks, sizeof k_blanks) == 0) {
      event.blank = static_cast<std::uint16_t>(event.blank | (1u << n));
    } else {
      event.last = n + 1;
    }
  }
}

float value_of(std::int32_t raw, bool thousandths) {
  const float value = static_cast<float>(raw) * 0.01f;
  return thousandths ? value * 0.1f : value;
}

// The first and last year of a decadal series: from its first line's year,
// or an earlier year that a later line gives, to its last value's year.
std::pair<std::int32_t, std::int32_t> series_span(const LineSeries& series) {
  std::int32_t first = series.first_line_year;
  std::int32_t last = first - 1;
  bool any = false;
  for (const LineValue& value : series.values) {
    first = std::min(first, value.year);
    last = any ? std::max(last, value.year) : value.year;
    any = true;
  }
  if (!any) {
    last = first - 1;
  }
  return {first, last};
}

class Planner {
 public:
  Planner(ReaderContext& context, int data_unit, int echo_unit, LinePlan& plan)
      : context_(context),
        data_unit_(data_unit),
        echo_unit_(echo_unit),
        plan_(plan),
        compact_values_(static_cast<std::size_t>(k_table_rows)) {}

  void read_file() {
    for (;;) {
      Event* event = next_event();
      if (event == nullptr) {
        if (held_) {
          roll_back(k_past_every_line);
          continue;
        }
        if (open_) {
          end_series(LineSeriesEnd::file_end, 0, series_.last_line);
        }
        return;
      }
      if (event->hash && !take_hash_line(*event)) {
        continue;
      }
      if (event->kind == Event::Kind::text) {
        take_text(*event);
      } else {
        const Event data = *event;  // events_ may change under it
        take_data(data);
      }
    }
  }

 private:
  // The first 999 of the open series that is not yet known to be a value
  // or the end, and what the series held before it.
  struct Hold {
    std::size_t held_index = 0;
    std::size_t values = 0;
    std::size_t lines = 0;
    std::size_t text_lines = 0;
    SeriesLine line;  // its line, cut before it
  };

  // The next line to take: one read again after a 999 turned out to end
  // its series, else the file's next. Null at the end of the file.
  Event* next_event() {
    if (replay_ < events_.size()) {
      return &events_[replay_++];
    }
    if (!held_) {
      events_.clear();
      replay_ = 0;
    }
    for (;;) {
      if (ended_ || !read_line(context_, data_unit_, line_)) {
        ended_ = true;
        return nullptr;
      }
      if (is_blank_line(line_)) {
        continue;
      }
      if (!open_ && line_[79] == '#') {
        read_compact();
        continue;
      }
      Event event;
      event.line = last_line_number(context_, data_unit_);
      event.hash = line_[79] == '#';
      event.text = line_;
      if (read_measurement_line(context_, line_, event.fields)) {
        take_layout(line_, event);
      } else {
        event.kind = Event::Kind::text;
      }
      if (!held_) {
        scratch_ = event;
        return &scratch_;
      }
      events_.push_back(event);
      replay_ = events_.size();
      return &events_.back();
    }
  }

  // A line with '#' in column 80 read while a series was open: when the
  // series turns out to end before it, it opens a compact series after all.
  // False when it has been taken so.
  bool take_hash_line(Event& event) {
    if (!open_) {
      if (event.line != last_line_number(context_, data_unit_)) {
        event.hash = false;  // the file has been read past it: a plain line
        return true;
      }
      line_ = event.text;
      read_compact();
      return false;
    }
    const bool goes_on =
        event.kind == Event::Kind::data &&
        (is_blank_id(event.fields.id) || event.fields.id == series_.id) &&
        event.fields.year == needed_year_;
    if (held_ && needed_year_ && !goes_on) {
      roll_back(event.line);  // the series ends at its 999, before this line
      return false;
    }
    if (needed_year_ && goes_on) {
      series_.held_999s.back().followed = true;
      needed_year_.reset();
    }
    event.hash = false;
    return true;
  }

  void read_compact() {
    followed_.reset();
    LineSeries series;
    series.end = LineSeriesEnd::compact;
    series.first_line = last_line_number(context_, data_unit_);
    std::int32_t count = 0;
    read_compact_series(context_, line_, series.id, series.compact_first_year,
                        count, compact_values_, data_unit_, echo_unit_);
    series.last_line = last_line_number(context_, data_unit_);
    if (count == k_no_series) {
      ended_ = true;  // no header: the reading ends, as the classic one
      return;
    }
    series.compact_count = count;
    series.compact_values.assign(
        compact_values_.begin(),
        compact_values_.begin() +
            static_cast<long>(std::min(
                compact_values_.size(),
                static_cast<std::size_t>(std::max(count, std::int32_t{0})))));
    plan_.series.push_back(std::move(series));
    text_lines_ = 0;
  }

  void take_text(Event& event) {
    ++text_lines_;
    if (text_lines_ > k_most_text_lines && held_) {
      // Read on, the series would stop the run here: so it does not end
      // with -9999, and its first held 999 ends it. Read again from there,
      // with the count started again, the lines may go further.
      roll_back(0);
      return;
    }
    if (text_lines_ > k_most_text_lines) {
      plan_.stop_line = event.line;
      plan_.stop_series_id = series_.id;
      plan_.stop_series_line = open_ ? series_.first_line : 0;
    }
    if (!event.echoed || text_lines_ > k_most_text_lines) {
      take_text_line(context_, event.text, text_lines_, data_unit_, echo_unit_);
      event.echoed = true;
      plan_.text_lines.push_back(event.line);
    }
    if (open_) {
      series_.text_lines.push_back(event.line);
    }
  }

  void take_data(const Event& event) {
    if (followed_) {
      // The series that a 999 just ended: was its next line the year after?
      if ((is_blank_id(event.fields.id) || event.fields.id == followed_->id) &&
          event.fields.year == followed_->year) {
        plan_.series[followed_->series].held_999s.back().followed = true;
      }
      followed_.reset();
    }
    if (open_) {
      if (!is_blank_id(event.fields.id) && event.fields.id != series_.id) {
        if (held_) {
          roll_back(event.line);
          return;
        }
        series_.next_line = event.line;
        series_.next_id = event.fields.id;
        end_series(LineSeriesEnd::identifier, 0, series_.last_line);
      } else if (needed_year_) {
        if (event.fields.year != *needed_year_) {
          roll_back(event.line);
          return;
        }
        series_.held_999s.back().followed = true;
        needed_year_.reset();
      }
    }
    if (!open_) {
      series_ = LineSeries{};
      series_.id = event.fields.id;
      series_.first_line = event.line;
      series_.first_line_year = event.fields.year;
      series_.sign_in_column_8 = event.sign;
      open_ = true;
    }
    take_values(event);
  }

  void take_values(const Event& event) {
    const std::int32_t year = event.fields.year;
    SeriesLine line{event.line, year,
                    static_cast<std::uint32_t>(series_.values.size()), 0};
    series_.last_line = event.line;
    for (int n = 0; n < event.last; ++n) {
      if ((event.blank >> n) & 1u) {
        series_.values.push_back({year + n, 0, true});
        continue;
      }
      const std::int32_t v = event.fields.fields[static_cast<std::size_t>(n)];
      if (v == k_end_thousandths) {
        close_line(line);
        confirm_held();
        end_series(LineSeriesEnd::thousandths, n + 1, event.line);
        return;
      }
      if (v == k_end_hundredths && !hold_999(event, n, line)) {
        return;  // it ended the series
      }
      series_.values.push_back({year + n, v, false});
    }
    close_line(line);
  }

  void close_line(SeriesLine& line) {
    line.count = static_cast<std::uint32_t>(series_.values.size()) - line.first;
    series_.lines.push_back(line);
  }

  // A 999 with more of its series in sight, read on as a value until it is
  // known whether the series ends with -9999. False when it is known
  // already that the series does not: the 999 has ended it.
  bool hold_999(const Event& event, int n, SeriesLine line) {
    Held999 held;
    held.line = event.line;
    held.field = n + 1;
    held.year = event.fields.year + n;
    for (int j = n + 1; j < event.last; ++j) {
      held.values_after += ((event.blank >> j) & 1u) != 0 ? 0 : 1;
    }
    held.followed = held.values_after > 0;
    series_.held_999s.push_back(held);
    if (event.line < no_minus_9999_before_) {
      // The lines up to there have been read on once: no series among
      // them ends with -9999.
      line.count =
          static_cast<std::uint32_t>(series_.values.size()) - line.first;
      series_.lines.push_back(line);
      if (held.values_after == 0) {
        followed_ = Followed{plan_.series.size(), series_.id, held.year + 1};
      }
      end_series(LineSeriesEnd::hundredths, held.field, held.line);
      return false;
    }
    if (held.values_after == 0) {
      // The line's last value: the series' next line must go on from the
      // year after it.
      needed_year_ = held.year + 1;
    }
    if (held_) {
      return true;
    }
    line.count = static_cast<std::uint32_t>(series_.values.size()) - line.first;
    held_ = Hold{series_.held_999s.size() - 1, series_.values.size(),
                 series_.lines.size(), series_.text_lines.size(), line};
    // From here on every line read is kept, to be read again should the
    // 999 end the series.
    events_.erase(events_.begin(),
                  events_.begin() + static_cast<long>(replay_));
    replay_ = 0;
    return true;
  }

  void confirm_held() {
    for (Held999& held : series_.held_999s) {
      held.is_value = true;
    }
    held_.reset();
    needed_year_.reset();
  }

  // The first held 999 ends the series after all; what was read after its
  // line is read again. Up to the line `ended_at`, where the reading on
  // ended without -9999 (0: a stop that the lines read again may not meet),
  // no series can end with -9999.
  void roll_back(long ended_at) {
    no_minus_9999_before_ = std::max(no_minus_9999_before_, ended_at);
    const Hold hold = *held_;
    held_.reset();
    needed_year_.reset();
    series_.values.resize(hold.values);
    series_.lines.resize(hold.lines);
    series_.lines.push_back(hold.line);
    series_.text_lines.resize(hold.text_lines);
    series_.held_999s.resize(hold.held_index + 1);
    series_.next_line = 0;
    const Held999& held = series_.held_999s.back();
    end_series(LineSeriesEnd::hundredths, held.field, held.line);
    replay_ = 0;
  }

  void end_series(LineSeriesEnd end, int field, long line) {
    series_.end = end;
    series_.end_field = field;
    series_.last_line = line;
    plan_.series.push_back(std::move(series_));
    series_ = LineSeries{};
    open_ = false;
    text_lines_ = 0;
  }

  ReaderContext& context_;
  const int data_unit_;
  const int echo_unit_;
  LinePlan& plan_;
  LineBuffer line_{};
  std::vector<float> compact_values_;
  bool ended_ = false;
  bool open_ = false;
  LineSeries series_;
  int text_lines_ = 0;
  std::optional<Hold> held_;
  std::optional<std::int32_t> needed_year_;
  long no_minus_9999_before_ = 0;
  // A series just ended by a 999 that was its line's last value.
  struct Followed {
    std::size_t series;
    SeriesId id;
    std::int32_t year;
  };
  std::optional<Followed> followed_;
  std::vector<Event> events_;
  std::size_t replay_ = 0;
  Event scratch_;
};

// A series that ends without a marker takes the unit of the next end
// marker in the file, else of the last one before it, else hundredths.
void settle_units(std::vector<LineSeries>& all) {
  const auto has_marker = [](const LineSeries& series) {
    return series.end == LineSeriesEnd::hundredths ||
           series.end == LineSeriesEnd::thousandths;
  };
  std::optional<bool> next;
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (has_marker(*it)) {
      it->thousandths = it->end == LineSeriesEnd::thousandths;
      it->unit_from = 0;
      next = it->thousandths;
    } else if (it->end != LineSeriesEnd::compact && next) {
      it->thousandths = *next;
      it->unit_from = 1;
    } else {
      it->unit_from = 2;
    }
  }
  std::optional<bool> last;
  for (LineSeries& series : all) {
    if (has_marker(series)) {
      last = series.thousandths;
    } else if (series.end != LineSeriesEnd::compact && series.unit_from == 2) {
      series.thousandths = last.value_or(false);
      series.unit_from = last ? -1 : 2;
    }
  }
}

// The years for which a decadal series ends with a value, a later line's
// value taking the place of an earlier one's, in rising order.
std::vector<std::int32_t> years_with_values(const LineSeries& series) {
  const auto& values = series.values;
  const bool rising = std::adjacent_find(values.begin(), values.end(),
                                         [](const auto& a, const auto& b) {
                                           return a.year >= b.year;
                                         }) == values.end();
  std::vector<std::int32_t> years;
  if (rising) {
    for (const LineValue& value : values) {
      if (!value.blank) {
        years.push_back(value.year);
      }
    }
    return years;
  }
  std::map<std::int32_t, bool> last_blank;
  for (const LineValue& value : values) {
    last_blank[value.year] = value.blank;
  }
  for (const auto& [year, blank] : last_blank) {
    if (!blank) {
      years.push_back(year);
    }
  }
  return years;
}

bool has_any_value(const LineSeries& series) {
  return std::any_of(series.values.begin(), series.values.end(),
                     [](const LineValue& value) { return !value.blank; });
}

// Each series gets a column of its own, but for a piece of a sample: a
// series with the identifier of an earlier column joins the first such
// column none of whose years with a value it gives again.
bool any_in_common(const std::vector<std::int32_t>& a,
                   const std::vector<std::int32_t>& b) {
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i == *j) {
      return true;
    }
    *i < *j ? ++i : ++j;
  }
  return false;
}

void settle_columns(LinePlan& plan) {
  plan.columns.clear();
  std::map<std::string, std::vector<int>> columns_of_id;
  // The years with a value of each column that another series may join,
  // in rising order: made when a series of its identifier comes.
  std::map<int, std::vector<std::int32_t>> column_years;
  for (int index = 0; index < static_cast<int>(plan.series.size()); ++index) {
    LineSeries& series = plan.series[static_cast<std::size_t>(index)];
    series.column = 0;
    const bool is_compact = series.end == LineSeriesEnd::compact;
    if (!is_compact && !has_any_value(series) &&
        (series.end == LineSeriesEnd::identifier ||
         series.end == LineSeriesEnd::file_end)) {
      continue;  // a line that reads as data and holds nothing
    }
    std::int32_t first = 0;
    std::int32_t last = 0;
    if (is_compact) {
      first = series.compact_first_year;
      last = first + series.compact_count - 1;
      plan.columns.push_back({series.id, first, last - first + 1, {index}});
      series.column = static_cast<int>(plan.columns.size());
      continue;
    }
    std::tie(first, last) = series_span(series);
    std::vector<int>& same_id =
        columns_of_id[std::string(series.id.begin(), series.id.end())];
    // Past the columns a run takes, it refuses the file whatever joins:
    // the pieces are looked for no further, so that a file of thousands of
    // series of one identifier costs no more than their lines.
    const bool may_join = plan.columns.size() <= k_table_columns;
    std::vector<std::int32_t> years;
    if (!same_id.empty() && may_join) {
      years = years_with_values(series);
    }
    for (const int column : may_join ? same_id : std::vector<int>{}) {
      std::vector<std::int32_t>& taken = column_years[column];
      if (taken.empty()) {
        taken = years_with_values(plan.series[static_cast<std::size_t>(
            plan.columns[static_cast<std::size_t>(column)].series.front())]);
      }
      if (any_in_common(years, taken)) {
        continue;
      }
      LineColumn& joined = plan.columns[static_cast<std::size_t>(column)];
      const std::int32_t joined_last = joined.first_year + joined.count - 1;
      joined.first_year = std::min(joined.first_year, first);
      joined.count = std::max(joined_last, last) - joined.first_year + 1;
      joined.series.push_back(index);
      series.column = column + 1;
      std::vector<std::int32_t> both;
      std::merge(taken.begin(), taken.end(), years.begin(), years.end(),
                 std::back_inserter(both));
      taken = std::move(both);
      break;
    }
    if (series.column != 0) {
      continue;
    }
    const int column = static_cast<int>(plan.columns.size());
    same_id.push_back(column);
    plan.columns.push_back({series.id, first, last - first + 1, {index}});
    series.column = column + 1;
  }
}

}  // namespace

void plan_by_line(ReaderContext& context, int data_unit, int echo_unit,
                  LinePlan& plan) {
  plan = LinePlan{};
  Planner(context, data_unit, echo_unit, plan).read_file();
  settle_plan(plan);
}

void settle_plan(LinePlan& plan) {
  settle_units(plan.series);
  settle_columns(plan);
}

void reread_by_line(ReaderContext& context, const LinePlan& plan, int data_unit,
                    int echo_unit, SeriesBuffer& scratch) {
  long through = 0;
  for (const LineSeries& series : plan.series) {
    if (series.column != 0) {
      through = std::max(through, series.last_line);
    }
  }
  auto text = plan.text_lines.begin();
  auto compact = plan.series.begin();
  const auto next_compact = [&] {
    while (compact != plan.series.end() &&
           compact->end != LineSeriesEnd::compact) {
      ++compact;
    }
  };
  next_compact();
  LineBuffer line;
  while (last_line_number(context, data_unit) < through &&
         read_line(context, data_unit, line)) {
    const long number = last_line_number(context, data_unit);
    if (compact != plan.series.end() && compact->first_line == number) {
      std::int32_t count = 0;
      read_compact_series(context, line, scratch.id, scratch.first_year, count,
                          scratch.values, data_unit, echo_unit);
      ++compact;
      next_compact();
      continue;
    }
    while (text != plan.text_lines.end() && *text < number) {
      ++text;
    }
    if (text != plan.text_lines.end() && *text == number) {
      take_text_line(context, line, 1, data_unit, echo_unit);
    }
  }
}

void column_values(const LinePlan& plan, int column, SeriesBuffer& out) {
  const LineColumn& source = plan.columns[static_cast<std::size_t>(column - 1)];
  out.id = source.id;
  out.first_year = source.first_year;
  out.count = source.count;
  const std::size_t size = std::min(
      out.values.size(),
      static_cast<std::size_t>(std::max(source.count, std::int32_t{0})));
  std::fill_n(out.values.begin(), size, missing_value);
  const LineSeries& first =
      plan.series[static_cast<std::size_t>(source.series.front())];
  if (first.end == LineSeriesEnd::compact) {
    std::copy_n(first.compact_values.begin(),
                std::min(size, first.compact_values.size()),
                out.values.begin());
    return;
  }
  const auto put = [&](std::int32_t year, float value) {
    const std::int64_t at = std::int64_t{year} - source.first_year;
    if (at >= 0 && static_cast<std::size_t>(at) < size) {
      out.values[static_cast<std::size_t>(at)] = value;
    }
  };
  // The first piece as its lines give it, a later line's value in place
  // of an earlier one's; the later pieces only where they have a value.
  for (const LineValue& value : first.values) {
    put(value.year,
        value.blank ? missing_value : value_of(value.raw, first.thousandths));
  }
  for (std::size_t k = 1; k < source.series.size(); ++k) {
    const LineSeries& piece =
        plan.series[static_cast<std::size_t>(source.series[k])];
    std::map<std::int32_t, const LineValue*> last;
    for (const LineValue& value : piece.values) {
      last[value.year] = &value;
    }
    for (const auto& [year, value] : last) {
      if (!value->blank) {
        put(year, value_of(value->raw, piece.thousandths));
      }
    }
  }
}

}  // namespace reformat
