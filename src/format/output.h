// The formatted write, which builds records under a format walk from the
// fields' texts (fields.h), and the list-directed write.
#pragma once

#include <span>

#include "format/items.h"
#include "format/records.h"
#include "format/settings.h"
#include "format/translate.h"
#include "io/outcome.h"

namespace format {

// A formatted write; every record goes to sink. Failures name the unit.
io::Outcome write_with_format(RecordSink& sink, int unit,
                              const FormatList& list,
                              std::span<const Value> values,
                              const Settings& settings);

// A list-directed write: a leading blank, then the values.
io::Outcome write_list(RecordSink& sink, int unit,
                       std::span<const Value> values);

}  // namespace format
