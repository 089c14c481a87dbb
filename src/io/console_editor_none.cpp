// Built without line editing: answers are read from the input stream as
// they come.
#include "io/console_editor.h"

namespace io {

std::unique_ptr<ConsoleEditor> terminal_console_editor() { return nullptr; }

}  // namespace io
