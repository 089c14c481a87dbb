// The plain-group loop of a formatted write: whole passes through a plain
// group written into one stretch of the record. Every item has its own
// width, so the stretch is known before a character is written, and its
// moves are the blanks it starts with. Each field's text is the field
// rule's own; only the walk between the fields is skipped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/items.h"
#include "format/record_buffer.h"
#include "format/translate.h"
#include "format/walk.h"

namespace format {

class PlainPasses {
 public:
  PlainPasses(const FormatList& list, const Walk& walk, bool fast_f74)
      : list_(list), walk_(walk), fast_f74_(fast_f74) {}

  // Writes at most passes_left passes; returns how many. None when the
  // values ahead do not suit the fields, or the record would grow past its
  // limit: the general walk then takes them and meets what it meets.
  std::int32_t write(const PlainGroup& group, std::int32_t passes_left,
                     std::span<const Value> values, OutputSide& side);

 private:
  bool is_one_field_of_reals(const PlainGroup& group) const;
  std::int32_t put_real_passes(const PlainGroup& group, std::int32_t passes,
                               const Value* values, char* room);
  // Where the passes go: from room on, a pass every stride characters, its
  // field offset characters in.
  struct Passes {
    char* room;
    std::int64_t offset;
    std::int64_t stride;
  };
  template <bool is_f74, bool has_tail>
  std::int32_t put_passes(const FormatItem& item, std::int32_t passes,
                          const Value* values, const Passes& at);
  std::int32_t suiting_passes(const PlainGroup& group, std::int32_t passes,
                              std::span<const Value> values) const;
  void put_literals(const std::vector<PlainPlace>& literals, char* start);
  const Value* put_fields(const FormatItem& item, const Value* value,
                          char* field);
  void put_field(const FormatItem& item, const Value& value, char* field);

  const FormatList& list_;
  const Walk& walk_;
  bool fast_f74_;
  std::string scratch_;
};

}  // namespace format
