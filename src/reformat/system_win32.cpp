#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "io/utf8_win32.h"
#include "reformat/system.h"

namespace reformat {
namespace {

// The names that a pattern with * or ? in its last component matches, in
// the order of their names without case, with the pattern's folder in
// front; none when it matches nothing.
std::vector<std::wstring> matches(const std::wstring& pattern) {
  const std::size_t folder = pattern.find_last_of(L"\\/:") + 1;
  std::vector<std::wstring> found;
  if (pattern.find_first_of(L"*?", folder) == std::wstring::npos) {
    return found;
  }
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    return found;
  }
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") {
      found.push_back(pattern.substr(0, folder) + name);
    }
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  std::sort(found.begin(), found.end(),
            [](const std::wstring& a, const std::wstring& b) {
              return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1,
                                            TRUE) == CSTR_LESS_THAN;
            });
  return found;
}

}  // namespace

// The Windows package holds no manual pages, and files there have no
// permission bits for UMASK to set.
SystemFacts this_system() { return {false, false}; }

// Explorer hands dropped files over as full paths in the wide command line;
// names outside the ANSI code page survive only there. cmd leaves wildcards
// to the program.
std::vector<std::string> command_line_arguments(int, char*[]) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) {
    return arguments;
  }
  for (int i = 1; i < count; ++i) {
    const std::vector<std::wstring> names = matches(wide[i]);
    if (names.empty()) {
      arguments.push_back(io::to_utf8(wide[i]));
    }
    for (const std::wstring& name : names) {
      arguments.push_back(io::to_utf8(name));
    }
  }
  ::LocalFree(wide);
  return arguments;
}

ConsoleFacts this_console() {
  ConsoleFacts facts;
  DWORD mode = 0;
  facts.input_is_console =
      ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  DWORD processes[2];
  facts.processes = ::GetConsoleProcessList(processes, 2);
  return facts;
}

}  // namespace reformat
