/*
 * Sets up standard output, rebuilds an argument array from command_line_arguments with the program
 * name kept first, and runs program_main with the standard streams, a terminal editor and this
 * console.
 */
#include <iostream>
#include <string>
#include <vector>

#include "io/console_editor.h"
#include "io/file.h"
#include "reformat/command_line.h"
#include "reformat/system.h"

namespace reformat {

int process_main(int argc, char* argv[], const Flavor& flavor) {
  io::file::set_up_standard_output();
  const std::vector<std::string> arguments = command_line_arguments(argc, argv);
  // With argc zero the program name is an empty string.
  std::vector<const char*> names{argc > 0 ? argv[0] : ""};
  for (const std::string& argument : arguments) {
    names.push_back(argument.c_str());
  }
  const auto editor = io::terminal_console_editor();
  return program_main(static_cast<int>(names.size()), names.data(), flavor,
                      std::cin, std::cout, std::cerr, editor.get(),
                      this_console());
}

}  // namespace reformat
