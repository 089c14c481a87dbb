// The Windows console edits the typed line itself. The line is read from it
// in UTF-16 and handed on in UTF-8, as the file layer takes names, so that a
// name outside the console's code page opens as it was typed. Answers from
// a file or a pipe are read as they come, their bytes as they stand.
#include <windows.h>

#include <iostream>

#include "io/console_editor.h"
#include "io/utf8_win32.h"

namespace io {
namespace {

class WindowsConsole final : public ConsoleEditor {
 public:
  explicit WindowsConsole(HANDLE input) : input_(input) {}

  bool read_line(std::string_view prompt, ConsoleAnswer,
                 std::string& line) override {
    std::cout << prompt << std::flush;
    std::wstring typed;
    wchar_t buffer[256];
    while (typed.empty() || typed.back() != L'\n') {
      DWORD got = 0;
      if (::ReadConsoleW(input_, buffer, 256, &got, nullptr) == 0 || got == 0) {
        break;
      }
      typed.append(buffer, got);
    }
    // Ctrl-Z, then RETURN, at the start of a line ends the input.
    if (typed.empty() || typed.front() == L'\x1a') {
      return false;
    }
    while (!typed.empty() && (typed.back() == L'\n' || typed.back() == L'\r')) {
      typed.pop_back();
    }
    line = to_utf8(typed);
    return true;
  }

 private:
  HANDLE input_;
};

}  // namespace

std::unique_ptr<ConsoleEditor> terminal_console_editor() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (::GetConsoleMode(input, &mode) == 0) {
    return nullptr;
  }
  return std::make_unique<WindowsConsole>(input);
}

}  // namespace io
