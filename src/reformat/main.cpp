/*
 * Hands the command line to process_main under the colreformat flavour.
 */
#include "reformat/command_line.h"

int main(int argc, char* argv[]) {
  return reformat::process_main(argc, argv, reformat::colreformat_flavor());
}
