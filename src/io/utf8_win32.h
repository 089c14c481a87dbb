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

}  // namespace io
