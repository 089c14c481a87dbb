// The format interpreter on arbitrary bytes: a format text, records to read
// under it, and values to write under it.
//
// Input layout: byte 0 picks the flavour (bit 0: the real-field structure
// check), the number of items (bits 1-4), whether the values written are all
// real (bit 5) and whether eight times as many are written (bit 6), for
// groups passed many times; byte 1 is the length of the
// format text (at most 64 bytes are used); the format text follows; the rest
// is records separated by LF, which also seed the values written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/format/record_fixtures.h"
#include "format/fields.h"
#include "format/input.h"
#include "format/list_input.h"
#include "format/output.h"
#include "format/records.h"
#include "format/statements.h"
#include "format/translate.h"
#include "format/walk.h"

namespace {

constexpr std::size_t k_max_format = 64;

class Lines : public format::RecordSource {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  io::Outcome read_record(std::string& record) override {
    if (next_ > text_.size()) {
      record.clear();
      return io::Outcome::end_of_file("READ", 18);
    }
    std::size_t end = text_.find('\n', next_);
    if (end == std::string_view::npos) {
      end = text_.size();
    }
    record.assign(text_.substr(next_, end - next_));
    next_ = end + 1;
    return io::Outcome::completed();
  }

 private:
  std::string_view text_;
  std::size_t next_ = 0;
};

// Every record written, each followed by "\n", or "$" when kept open: the
// text itself up to a bound, and past it its length and a hash of it, so
// that writes compare whole without holding gigabytes three times over.
class Collect : public format::RecordSink {
 public:
  static constexpr std::size_t k_kept = std::size_t{1} << 24;

  io::Outcome write_record(std::string_view record, bool keep_open) override {
    take(record);
    const char end = keep_open ? '$' : '\n';
    take(std::string_view(&end, 1));
    return io::Outcome::completed();
  }
  bool operator==(const Collect& other) const {
    return text == other.text && length == other.length && hash == other.hash;
  }

  std::string text;
  std::size_t length = 0;
  std::uint64_t hash = 14695981039346656037u;

 private:
  void take(std::string_view bytes) {
    if (text.size() < k_kept) {
      text.append(bytes.substr(0, k_kept - text.size()));
    }
    length += bytes.size();
    hash = hash * 1099511628211u + std::hash<std::string_view>{}(bytes);
  }
};

// The same, with room for each record where the sink keeps it.
using RoomCollect = format::testing::WithRoom<Collect>;

// The variables a statement fills, one of each kind in turn.
struct Variables {
  std::int32_t integers[16] = {};
  float reals[16] = {};
  std::int32_t logicals[16] = {};
  char texts[16][9] = {};
  std::vector<format::Item> items;

  explicit Variables(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      switch (i % 5) {
        case 0:
          items.push_back(format::integer_item(integers[i]));
          break;
        case 1:
        case 3:
          items.push_back(format::real_item(reals[i]));
          break;
        case 2:
          items.push_back(format::character_item({texts[i], 1 + i % 8}));
          break;
        default:
          items.push_back(format::logical_item(logicals[i]));
          break;
      }
    }
  }
};

std::vector<format::Value> values_from(std::string_view seed, std::size_t count,
                                       bool all_real) {
  std::vector<format::Value> values;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t bits = 0;
    for (std::size_t b = 0; b < 4 && 4 * i + b < seed.size(); ++b) {
      bits |= static_cast<std::uint32_t>(
                  static_cast<unsigned char>(seed[4 * i + b]))
              << (8 * b);
    }
    float real = 0.0f;
    std::memcpy(&real, &bits, sizeof real);
    switch (all_real ? 1 : i % 4) {
      case 0:
        values.push_back(
            format::integer_value(static_cast<std::int32_t>(bits)));
        break;
      case 1:
      case 3:
        values.push_back(format::real_value(real));
        break;
      default:
        values.push_back(format::text_value(seed.substr(0, i % 9)));
        break;
    }
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) {
    return 0;
  }
  // Keep arbitrary formats quick: bound the loops and the record lengths.
  format::Settings settings;
  settings.limits.max_steps = 1 << 16;
  settings.limits.max_record_length = 1 << 16;
  settings.check_real_structure = (data[0] & 1) != 0;
  bool check_structure = settings.check_real_structure;
  std::size_t count = (data[0] >> 1) & 15;
  std::size_t format_length = data[1];
  if (format_length > k_max_format) {
    format_length = k_max_format;
  }
  std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::string_view text = bytes.substr(0, format_length);
  std::string_view records = bytes.substr(text.size());

  format::FormatList list;
  if (!format::translate_format(text, list).empty()) {
    return 0;
  }
  {
    Variables variables(count);
    Lines lines(records);
    (void)format::read_with_format(&lines, 18, {}, list, variables.items,
                                   settings);
  }
  {
    Variables variables(count);
    (void)format::read_formatted(records.substr(0, records.find('\n')), text,
                                 variables.items, settings);
  }
  {
    Variables variables(count);
    Lines lines(records);
    (void)format::read_list(lines, 18, variables.items, check_structure);
  }
  {
    // The loop for plain groups must write what the general walk writes,
    // and end the same way.
    std::size_t value_count = (data[0] & 64) != 0 ? 8 * count : count;
    std::vector<format::Value> values =
        values_from(records, value_count, (data[0] & 32) != 0);
    Collect fast;
    io::Outcome fast_outcome =
        format::write_with_format(fast, 19, list, values, settings);
    // Built in the sink's room, the same records, ended the same way.
    RoomCollect in_room;
    io::Outcome room_outcome =
        format::write_with_format(in_room, 19, list, values, settings);
    if (!(in_room == fast) || room_outcome.kind != fast_outcome.kind ||
        room_outcome.message != fast_outcome.message) {
      __builtin_trap();
    }
    settings.fast_groups = false;
    Collect general;
    io::Outcome general_outcome =
        format::write_with_format(general, 19, list, values, settings);
    // And F7.4's short way what the general F rule writes.
    settings.fast_f74 = false;
    Collect definition;
    io::Outcome definition_outcome =
        format::write_with_format(definition, 19, list, values, settings);
    // And the CSV's F0.4 by its short way what the general rule writes.
    for (const format::Value& value : values) {
      if (value.kind != format::ItemKind::real) {
        continue;
      }
      std::string short_way;
      std::string rule;
      (void)format::append_fixed_field(value.real, 0, 4, 0, true, false, rule);
      if (format::append_f04_field(value.real, short_way) &&
          short_way != rule) {
        __builtin_trap();
      }
    }
    if (!(fast == general) || !(general == definition) ||
        fast_outcome.kind != general_outcome.kind ||
        general_outcome.kind != definition_outcome.kind ||
        fast_outcome.message != general_outcome.message ||
        general_outcome.message != definition_outcome.message) {
      __builtin_trap();
    }
  }
  return 0;
}
