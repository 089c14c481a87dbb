// Line editing for console answers typed at a terminal: the cursor keys,
// Home and End, word deletion, this run's earlier answers on Up and Down,
// and file-name completion where the answer is a file name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace io {

// What the next console answer is, so that the editor knows whether TAB
// completes a file name or is typed like any other character.
enum class ConsoleAnswer { text, file_name };

class ConsoleEditor {
 public:
  virtual ~ConsoleEditor() = default;
  // Shows prompt (the console's open line, not yet written) and reads one
  // typed line without its line end. False when the input has ended.
  virtual bool read_line(std::string_view prompt, ConsoleAnswer answer,
                         std::string& line) = 0;
};

// An editor for the terminal, or null when line editing was not built in or
// standard input or standard output is not a terminal: the console then
// reads its input stream as it is.
std::unique_ptr<ConsoleEditor> terminal_console_editor();

}  // namespace io
