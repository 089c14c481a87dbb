#include "reformat/system.h"

namespace reformat {

SystemFacts this_system() { return {true, true}; }

}  // namespace reformat
