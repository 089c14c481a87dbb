// The standard output and error of a Windows console, written as text:
// names outside the console's code page show as they were typed.
#include <windows.h>

#include <algorithm>
#include <iostream>

#include "io/console_text.h"
#include "io/utf8_win32.h"

namespace io {
namespace {

constexpr std::size_t k_largest_call = 16 * 1024;

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

class HandleSink final : public ConsoleSink {
 public:
  explicit HandleSink(HANDLE handle) : handle_(handle) {}

  void write_text(std::u16string_view text) override {
    while (!text.empty()) {
      DWORD written = 0;
      const auto size =
          static_cast<DWORD>(std::min(text.size(), k_largest_call));
      if (::WriteConsoleW(handle_, text.data(), size, &written, nullptr) == 0 ||
          written == 0) {
        return;
      }
      text.remove_prefix(written);
    }
  }

  void write_bytes(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      const auto size =
          static_cast<DWORD>(std::min(bytes.size(), k_largest_call));
      if (::WriteFile(handle_, bytes.data(), size, &written, nullptr) == 0 ||
          written == 0) {
        return;
      }
      bytes.remove_prefix(written);
    }
  }

 private:
  HANDLE handle_;
};

// The stream's buffer and its sink are made once and never freed: the
// standard streams are flushed at the very end of the program.
void write_through_console(std::ostream& stream, DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  if (is_console(handle)) {
    stream.flush();
    stream.rdbuf(new ConsoleTextBuffer(*new HandleSink(handle)));
  }
}

}  // namespace

void write_standard_text(HANDLE handle, std::string_view text) {
  HandleSink sink(handle);
  if (is_console(handle)) {
    write_console_text(sink, text);
  } else {
    sink.write_bytes(text);
  }
}

void write_standard_streams_through_console() {
  write_through_console(std::cout, STD_OUTPUT_HANDLE);
  write_through_console(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace io
