#include <iostream>

#include "io/console_editor.h"
#include "io/file.h"
#include "reformat/run.h"

int main() {
  io::file::use_binary_standard_output();
  const auto editor = io::terminal_console_editor();
  return reformat::run(reformat::colreformat_flavor(), std::cin, std::cout,
                       std::cerr, editor.get());
}
