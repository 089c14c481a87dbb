/*
 * Runs the mac flavour through program_main on the standard streams, with a terminal console
 * editor for its dialogue.
 */
#include <iostream>

#include "io/console_editor.h"
#include "io/file.h"
#include "reformat/command_line.h"

int main(int argc, char* argv[]) {
  io::file::use_binary_standard_output();
  const auto editor = io::terminal_console_editor();
  return reformat::program_main(argc, argv, reformat::mac_flavor(), std::cin,
                                std::cout, std::cerr, editor.get());
}
