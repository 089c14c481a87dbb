#include <iostream>

#include "io/console_editor.h"
#include "reformat/run.h"

int main() {
  const auto editor = io::terminal_console_editor();
  return reformat::run(reformat::mac_flavor(), std::cin, std::cout, std::cerr,
                       editor.get());
}
