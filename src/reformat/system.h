// What the program needs to know of the system it runs on: what the help
// text may promise, the command line's arguments as UTF-8, and the console
// the program was started in. One file per platform answers.
#pragma once

#include <string>
#include <vector>

namespace reformat {

struct SystemFacts {
  bool has_manual_pages;  // the manual pages are installed with the programs
  bool has_file_modes;    // created files get permission bits (UMASK)
};

SystemFacts this_system();

// The arguments after the program's name. On Windows they are taken from
// the wide command line, in UTF-8, and a name with * or ? in its last
// component stands for the files it matches (itself when none does).
std::vector<std::string> command_line_arguments(int argc, char* argv[]);

struct ConsoleFacts {
  bool input_is_console = false;
  // The processes attached to the program's console window: 1 when the
  // window was opened for this program alone, as by a double-click or a
  // drop in Explorer; 0 where the system does not tell.
  unsigned processes = 0;
};

ConsoleFacts this_console();

// Whether the program asks for RETURN before it ends, so that a window
// opened for it alone stays open until its report has been read.
inline bool keeps_window_open(const ConsoleFacts& console) {
  return console.input_is_console && console.processes == 1;
}

}  // namespace reformat
