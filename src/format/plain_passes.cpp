#include "format/plain_passes.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "format/fields.h"

namespace format {
namespace {

constexpr char k_blanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

}  // namespace

std::int32_t PlainPasses::write(const PlainGroup& group,
                                std::int32_t passes_left,
                                std::span<const Value> values,
                                OutputSide& side) {
  auto passes = static_cast<std::int32_t>(std::min<std::int64_t>(
      passes_left,
      static_cast<std::int64_t>(values.size()) / group.values_per_pass));
  const std::int64_t stride = group.pass_length + group.tail_length;
  if (is_one_field_of_reals(group)) {
    // The kinds are checked on the way; a value of another kind ends the
    // passes there.
    char* room = passes > 0
                     ? side.room_at_end(passes * stride - group.tail_length)
                     : nullptr;
    if (room == nullptr) {
      return 0;
    }
    passes = put_real_passes(group, passes, values.data(), room);
    side.room_used(passes > 0 ? passes * stride - group.tail_length : 0);
    return passes;
  }
  passes = suiting_passes(group, passes, values);
  const std::int64_t length = passes * stride - group.tail_length;
  char* room = passes > 0 ? side.room_at_end(length) : nullptr;
  if (room == nullptr) {
    return 0;
  }
  std::memset(room, ' ', static_cast<std::size_t>(length));
  const Value* value = values.data();
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    char* start = room + pass * stride;
    if (pass > 0) {
      put_literals(group.tail_literals, start - group.tail_length);
    }
    put_literals(group.literals, start);
    for (const PlainPlace& place : group.fields) {
      value = put_fields(list_.items[static_cast<std::size_t>(place.item)],
                         value, start + place.offset);
    }
  }
  side.room_used(length);
  return passes;
}

// The group of every year line, (2x,f7.4): one F field between moves of at
// most eight characters, a value per pass.
bool PlainPasses::is_one_field_of_reals(const PlainGroup& group) const {
  if (group.fields.size() != 1 || !group.literals.empty() ||
      !group.tail_literals.empty() || group.fields.front().offset > 8 ||
      group.tail_length > 8) {
    return false;
  }
  const FormatItem& item =
      list_.items[static_cast<std::size_t>(group.fields.front().item)];
  return item.kind == DataKind::fixed && item.repeat == 1;
}

// Up to passes passes, until a value that is not real; returns the passes
// written. The moves are blanks stored a word at a time: before each field,
// and after it for the moves that end the pass. One loop for each way of
// writing the field and each kind of pass, with what it reads of the group
// copied first: the record's characters may alias anything.
std::int32_t PlainPasses::put_real_passes(const PlainGroup& group,
                                          std::int32_t passes,
                                          const Value* values, char* room) {
  const FormatItem& item =
      list_.items[static_cast<std::size_t>(group.fields.front().item)];
  const Passes at{room, group.fields.front().offset,
                  group.pass_length + group.tail_length};
  const bool is_f74 = fast_f74_ && is_plain_f74(item.width, item.digits, walk_);
  if (group.tail_length > 0) {
    return is_f74 ? put_passes<true, true>(item, passes, values, at)
                  : put_passes<false, true>(item, passes, values, at);
  }
  return is_f74 ? put_passes<true, false>(item, passes, values, at)
                : put_passes<false, false>(item, passes, values, at);
}

template <bool is_f74, bool has_tail>
std::int32_t PlainPasses::put_passes(const FormatItem& item,
                                     std::int32_t passes, const Value* values,
                                     const Passes& at) {
  const std::int64_t width = is_f74 ? 7 : item.width;
  char* start = at.room;
  for (std::int32_t pass = 0; pass < passes; ++pass, start += at.stride) {
    const Value& value = values[pass];
    if (value.kind != ItemKind::real) {
      return pass;
    }
    std::memcpy(start, k_blanks, sizeof k_blanks);
    char* field = start + at.offset;
    if (!(is_f74 && put_f74_field(value.real, field))) {
      put_field(item, value, field);
    }
    if constexpr (has_tail) {
      std::memcpy(field + width, k_blanks, sizeof k_blanks);
    }
  }
  return passes;
}

// The passes, of those given, whose values all suit their fields.
std::int32_t PlainPasses::suiting_passes(const PlainGroup& group,
                                         std::int32_t passes,
                                         std::span<const Value> values) const {
  if (group.fields.size() == 1) {
    // A run of values of one kind.
    const FormatItem& item =
        list_.items[static_cast<std::size_t>(group.fields.front().item)];
    const std::size_t count = static_cast<std::size_t>(passes) *
                              static_cast<std::size_t>(item.repeat);
    std::size_t i = 0;
    while (i < count && value_suits(item.kind, values[i].kind)) {
      ++i;
    }
    return static_cast<std::int32_t>(i / static_cast<std::size_t>(item.repeat));
  }
  const Value* value = values.data();
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    for (const PlainPlace& place : group.fields) {
      const FormatItem& item =
          list_.items[static_cast<std::size_t>(place.item)];
      for (const Value* end = value + item.repeat; value < end; ++value) {
        if (!value_suits(item.kind, value->kind)) {
          return pass;
        }
      }
    }
  }
  return passes;
}

void PlainPasses::put_literals(const std::vector<PlainPlace>& literals,
                               char* start) {
  for (const PlainPlace& place : literals) {
    const std::string_view text =
        list_.literal_text(list_.items[static_cast<std::size_t>(place.item)]);
    std::memcpy(start + place.offset, text.data(), text.size());
  }
}

// The item.repeat fields of one data item, side by side from field on.
const Value* PlainPasses::put_fields(const FormatItem& item, const Value* value,
                                     char* field) {
  const Value* end = value + item.repeat;
  if (item.kind == DataKind::fixed && fast_f74_ &&
      is_plain_f74(item.width, item.digits, walk_)) {
    for (; value < end; ++value, field += 7) {
      if (!put_f74_field(value->real, field)) {
        put_field(item, *value, field);
      }
    }
    return value;
  }
  for (; value < end; ++value, field += item.width) {
    put_field(item, *value, field);
  }
  return value;
}

// Exactly item.width characters at field, by the field rule itself.
void PlainPasses::put_field(const FormatItem& item, const Value& value,
                            char* field) {
  const Descriptor descriptor =
      fill_defaults(item, value.kind, value.text.size());
  scratch_.clear();
  (void)append_field(descriptor, value, walk_, false, io::k_longest_record,
                     scratch_);
  std::memcpy(field, scratch_.data(), static_cast<std::size_t>(item.width));
}

}  // namespace format
