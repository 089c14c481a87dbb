// The read and write statements that the rest of the program calls. Each
// one translates its format text, walks it against the items, and ends in
// an io::Outcome: completed, end of file (reads only) or failed.
#pragma once

#include <span>
#include <string_view>

#include "format/items.h"
#include "format/settings.h"
#include "io/outcome.h"
#include "io/runtime.h"

namespace format {

// Reads from a unit (io::k_console_unit for the console).
io::Outcome read_formatted(io::Runtime& runtime, int unit,
                           std::string_view format_text,
                           std::span<const Item> items,
                           const Settings& settings);
// Reads from a character string: one record of its full length; asking for a
// second record is end of file. Failures name the unit io::k_internal_unit.
io::Outcome read_formatted(std::string_view record,
                           std::string_view format_text,
                           std::span<const Item> items,
                           const Settings& settings);
io::Outcome read_list_directed(io::Runtime& runtime, int unit,
                               std::span<const Item> items,
                               const Settings& settings);

// The settings default to the program's own: no write depends on the
// flavour, only on the bounds of the walk.
io::Outcome write_formatted(io::Runtime& runtime, int unit,
                            std::string_view format_text,
                            std::span<const Value> values,
                            const Settings& settings = {});
io::Outcome write_list_directed(io::Runtime& runtime, int unit,
                                std::span<const Value> values);

}  // namespace format
