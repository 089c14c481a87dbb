// Windows only: UTF-16 text from the system in UTF-8, the encoding of every
// name and answer inside the program.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace io {

inline std::string to_utf8(std::wstring_view text) {
  if (text.empty()) {
    return {};
  }
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                         static_cast<int>(text.size()), nullptr,
                                         0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                        result.data(), size, nullptr, nullptr);
  return result;
}

// Names are UTF-8, as the command line gives them; a name that is not (a
// piped answer written in the ANSI code page) is taken in that code page.
inline std::wstring wide_name(const std::string& name) {
  if (name.empty()) {
    return {};
  }
  for (const UINT code_page : {UINT{CP_UTF8}, UINT{CP_ACP}}) {
    const DWORD flags = code_page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int size =
        ::MultiByteToWideChar(code_page, flags, name.data(),
                              static_cast<int>(name.size()), nullptr, 0);
    if (size > 0) {
      std::wstring wide(static_cast<std::size_t>(size), L'\0');
      ::MultiByteToWideChar(code_page, flags, name.data(),
                            static_cast<int>(name.size()), wide.data(), size);
      return wide;
    }
  }
  return {};
}

// Writes text to a standard handle: where it is a console, through
// WriteConsoleW as console_text.h tells; otherwise as bytes.
void write_standard_text(HANDLE handle, std::string_view text);
// Standard output and error, where each is a console, go through
// WriteConsoleW from here on.
void write_standard_streams_through_console();

}  // namespace io
