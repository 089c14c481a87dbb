#include "reformat/system.h"

namespace reformat {

// The Windows package holds no manual pages, and files there have no
// permission bits for UMASK to set.
SystemFacts this_system() { return {false, false}; }

}  // namespace reformat
