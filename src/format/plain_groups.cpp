#include "format/plain_groups.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace format {
namespace {

bool has_own_width(const FormatItem& item) {
  switch (item.kind) {
    case DataKind::fixed:
    case DataKind::integer:
    case DataKind::character:
      return item.has_width && item.width > 0;
    default:
      return false;
  }
}

// The group from open to its close is plain when its body holds nothing but
// moves to the right, literals and fields of their own width, at least one
// field.
void note_plain_group(FormatList& list, std::size_t open) {
  PlainGroup group;
  group.open = static_cast<std::int32_t>(open);
  const auto close = static_cast<std::size_t>(list.items[open].extra);
  std::int64_t offset = 0;
  for (std::size_t i = open + 1; i < close; ++i) {
    const FormatItem& item = list.items[i];
    const PlainPlace place{static_cast<std::int32_t>(i), offset};
    if (item.op == Op::data && has_own_width(item)) {
      group.last_data = place.item;
      group.values_per_pass += item.repeat;
      group.fields.push_back(place);
      offset += std::int64_t{item.repeat} * item.width;
      group.pass_length = offset;
      // The literals so far lie before this field, in the pass.
      group.literals.insert(group.literals.end(), group.tail_literals.begin(),
                            group.tail_literals.end());
      group.tail_literals.clear();
    } else if (item.op == Op::literal) {
      group.tail_literals.push_back(place);
      offset += item.extra;
    } else if (item.op == Op::skip || item.op == Op::tab_right) {
      offset += item.width;
    } else {
      return;
    }
  }
  if (group.values_per_pass == 0) {
    return;
  }
  group.tail_length = offset - group.pass_length;
  for (PlainPlace& place : group.tail_literals) {
    place.offset -= group.pass_length;
  }
  list.items[open].plain = static_cast<std::int32_t>(list.plain_groups.size());
  list.plain_groups.push_back(std::move(group));
}

}  // namespace

void find_plain_groups(FormatList& list) {
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    if (list.items[i].op == Op::group_open) {
      note_plain_group(list, i);
    }
  }
}

}  // namespace format
