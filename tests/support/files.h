// Files as the tests compare them: whole, as bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace test_support {

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file of a folder by name, with its bytes; none when there is no
// such folder.
inline std::map<std::string, std::string> files_in(
    const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  if (std::filesystem::is_directory(folder)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      files[entry.path().filename().string()] = slurp(entry.path());
    }
  }
  return files;
}

}  // namespace test_support
