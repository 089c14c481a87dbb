// What the two programs do with their command line. --version, --help and -h
// print a short text and end the program; every other argument is ignored
// and the dialogue starts as it does without arguments.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "io/console_editor.h"
#include "reformat/flavor.h"
#include "reformat/system.h"

namespace reformat {

enum class Request { dialogue, help, version };

// The first argument that names an option decides; the others are ignored.
// arguments excludes the program's own name.
Request read_request(std::span<const char* const> arguments);

// Each line of the texts ends with LF; they are written line by line, each
// with the flavour's line end.
std::string help_text(const Flavor& flavor, const SystemFacts& system);
std::string version_text(const Flavor& flavor);

// The program below its main: answers the options, or runs the dialogue
// (through the editor, when there is one). Returns the exit status.
int program_main(int argc, const char* const argv[], const Flavor& flavor,
                 std::istream& in, std::ostream& out, std::ostream& err,
                 io::ConsoleEditor* editor = nullptr);

}  // namespace reformat
