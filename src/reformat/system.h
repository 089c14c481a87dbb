// What the help text may promise about the system the program runs on; one
// file per platform answers.
#pragma once

namespace reformat {

struct SystemFacts {
  bool has_manual_pages;  // the manual pages are installed with the programs
  bool has_file_modes;    // created files get permission bits (UMASK)
};

SystemFacts this_system();

}  // namespace reformat
