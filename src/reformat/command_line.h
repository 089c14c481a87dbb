// What the two programs do with their command line. --version, --help and -h
// print a short text and end the program; --check reads the files named and
// reports what a run would misread; other files are each reformatted, with
// the answers given as options; without files the dialogue starts.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "io/console_editor.h"
#include "reformat/flavor.h"
#include "reformat/run.h"
#include "reformat/system.h"

namespace reformat {

enum class Request { dialogue, files, help, version, check, wrong };

struct CommandLine {
  Request request = Request::dialogue;
  std::vector<std::string> files;  // the files to reformat or check
  RunOptions options;              // --period, --plot, --csv
  std::string problem;             // what is wrong, for Request::wrong
};

// --help, -h or --version: the first of them decides. Otherwise every
// argument is an option or a file ("--" ends the options; an option's value
// follows it or "="); an unknown option or a bad value is wrong. arguments
// excludes the program's own name.
CommandLine read_command_line(std::span<const char* const> arguments);
Request read_request(std::span<const char* const> arguments);

// Each line of the texts ends with LF; they are written line by line, each
// with the flavour's line end.
std::string help_text(const Flavor& flavor, const SystemFacts& system);
std::string version_text(const Flavor& flavor);

// The program below its main: answers the options, or runs the dialogue
// (through the editor, when there is one). After a run, a window opened for
// the program alone waits for RETURN before it closes. Returns the exit
// status.
int program_main(int argc, const char* const argv[], const Flavor& flavor,
                 std::istream& in, std::ostream& out, std::ostream& err,
                 io::ConsoleEditor* editor = nullptr,
                 const ConsoleFacts& console = {});

// The whole of either program's main, given its flavour: the arguments as
// the system hands them over, the standard streams, the terminal's line
// editor and what the console is.
int process_main(int argc, char* argv[], const Flavor& flavor);

}  // namespace reformat
