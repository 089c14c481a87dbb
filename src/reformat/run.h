// One whole run of the program: the dialogue, the two passes over the input
// file and the output files. Returns the exit status.
#pragma once

#include <iosfwd>

#include "io/console_editor.h"
#include "reformat/flavor.h"

namespace reformat {

// With an editor, the answers are typed through it instead of read from in.
int run(const Flavor& flavor, std::istream& in, std::ostream& out,
        std::ostream& err, io::ConsoleEditor* editor = nullptr);

}  // namespace reformat
