#include <iostream>

#include "io/file.h"
#include "reformat/run.h"

int main() {
  io::file::use_binary_standard_output();
  return reformat::run(reformat::colreformat_flavor(), std::cin, std::cout,
                       std::cerr);
}
