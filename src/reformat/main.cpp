#include <iostream>

#include "reformat/command_line.h"

int main(int argc, char* argv[]) {
  return reformat::program_main(argc, argv, reformat::colreformat_flavor(),
                                std::cin, std::cout, std::cerr);
}
