#include "reformat/system.h"

namespace reformat {

SystemFacts this_system() { return {true, true}; }

// The shell has split the arguments and expanded the wildcards already.
std::vector<std::string> command_line_arguments(int argc, char* argv[]) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                  : std::vector<std::string>();
}

// A terminal window does not close with the programs run in it.
ConsoleFacts this_console() { return {}; }

}  // namespace reformat
