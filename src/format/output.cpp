/*
 * Writes values in order against a format walk into one record side built on a per-thread leased
 * buffer. When the walk stands at a plain group, PlainPasses writes as many whole passes as the
 * values allow. Otherwise each value takes the walk's next data descriptor and FieldWriter puts
 * its text at the side's position. The statement ends with the walk's trailing part and a final
 * end_record. write_list builds one record without a walk.
 */
#include "format/output.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "format/fields.h"
#include "format/messages.h"
#include "format/plain_passes.h"
#include "format/real_text.h"
#include "format/record_buffer.h"
#include "format/walk.h"

namespace format {
namespace {

// Writes one value under its descriptor. False ends the statement.
class FieldWriter {
 public:
  FieldWriter(OutputSide& side, const Walk& walk, bool fast_f74)
      : side_(side), walk_(walk), fast_f74_(fast_f74) {}

  // The field text is built in the reused field_ and then stored at the side's position; each
  // failure is recorded on the side before false is returned.
  bool write(const Descriptor& descriptor, const Value& value) {
    if (!value_suits(descriptor.kind, value.kind)) {
      side_.fail(k_type_mismatch);
      return false;
    }
    field_.clear();
    // The text may not exceed the side's record limit; any failure here is reported as a buffer
    // allocation failure.
    if (!append_field(descriptor, value, walk_, fast_f74_, side_.max_length(),
                      field_)) {
      side_.fail(k_buffer_allocation);
      return false;
    }
    return side_.put(field_);
  }

 private:
  OutputSide& side_;
  const Walk& walk_;
  bool fast_f74_;
  std::string field_;
};

}  // namespace

io::Outcome write_with_format(RecordSink& sink, int unit,
                              const FormatList& list,
                              std::span<const Value> values,
                              const Settings& settings) {
  // The lease must outlive side, which keeps a reference to the leased buffer.
  RecordLease lease;
  OutputSide side(sink, unit, lease.record(), settings.limits.max_record_length,
                  settings.records_in_room);
  Walk walk(list, side, false, settings.limits);
  // The walk is attached after it is built because it takes the side; end_record asks the walk
  // whether to keep the record open.
  side.set_walk(&walk);
  FieldWriter writer(side, walk, settings.fast_f74);
  PlainPasses passes(list, walk, settings.fast_f74);
  for (std::size_t next = 0; next < values.size();) {
    std::int32_t passes_left = 0;
    const PlainGroup* group =
        settings.fast_groups ? walk.plain_pass(passes_left) : nullptr;
    if (group != nullptr) {
      const std::int32_t written =
          passes.write(*group, passes_left, values.subspan(next), side);
      // Zero passes (unsuiting values or no room) falls through to the general walk for the next
      // value.
      if (written > 0) {
        walk.passes_written(*group, written);
        // For example, three passes of a group with two values each move next on by six.
        next += static_cast<std::size_t>(written) *
                static_cast<std::size_t>(group->values_per_pass);
        continue;
      }
    }
    const Value& value = values[next++];
    Descriptor descriptor;
    std::size_t length =
        value.kind == ItemKind::character ? value.text.size() : 4;
    if (!walk.next_data_descriptor(value.kind, length, descriptor) ||
        !writer.write(descriptor, value)) {
      // The side already holds the failure set by the walk or writer.
      return std::move(side.outcome());
    }
  }
  // The trailing walk runs first; then the current record ends, even when it
  // is empty.
  if (!walk.finish_statement() || !side.end_record()) {
    return std::move(side.outcome());
  }
  return io::Outcome::completed();
}

io::Outcome write_list(RecordSink& sink, int unit,
                       std::span<const Value> values) {
  std::string record = " ";
  bool after_value = false;  // a number or logical was written last
  for (const Value& value : values) {
    char text[32];
    std::to_chars_result result{text, {}};
    switch (value.kind) {
      case ItemKind::character:
        record.append(value.text);
        after_value = false;
        continue;
      case ItemKind::integer:
        result = std::to_chars(text, text + sizeof text, value.integer);
        break;
      case ItemKind::real: {
        const std::string real = shortest_real_text(value.real);
        result.ptr = std::copy(real.begin(), real.end(), text);
        break;
      }
      case ItemKind::logical:
        text[0] = value.integer != 0 ? 'T' : 'F';
        result.ptr = text + 1;
        break;
    }
    // Only consecutive numbers or logicals get a separating blank, so 1, 2, "x", 3 gives " 1 2x3".
    if (after_value) {
      record.push_back(' ');
    }
    record.append(text, result.ptr);
    after_value = true;
  }
  io::Outcome outcome = sink.write_record(record, false);
  if (!outcome) {
    return outcome;
  }
  (void)unit;
  return io::Outcome::completed();
}

}  // namespace format
