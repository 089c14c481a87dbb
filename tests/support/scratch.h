// A folder of a test's own under the system's temporary folder: named by
// the test and the process, fresh when it is made (whatever an earlier run
// left there is removed first), and removed with all it holds when it goes.
// Windows removes no read-only file, and Wine hands out process numbers
// again, so both removals go through remove_tree.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/platform.h"

namespace test_support {

class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name)
      : path_(std::filesystem::temp_directory_path() /
              (std::string(name) + "_" +
               std::to_string(test_platform::process_id()))) {
    empty();
  }
  ~ScratchFolder() { test_platform::remove_tree(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const {
    return path_ / name;
  }
  // The folder again as it was made: there, and empty.
  void empty() {
    test_platform::remove_tree(path_);
    std::filesystem::create_directories(path_);
  }

 private:
  std::filesystem::path path_;
};

// The name of the test that runs now, fit for a folder's name: a
// parameterised test's "/" becomes "_".
inline std::string current_test_name() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? info->name() : "";
  for (char& c : name) {
    if (c == '/') {
      c = '_';
    }
  }
  return name;
}

}  // namespace test_support
