/*
 * Holds the Files that the free functions reach: each FilesInUse installs its own for its lifetime
 * and puts back the one before, so they nest. Also the name helpers that need no system call.
 */
#include "io/file.h"

namespace io::file {
namespace {

Files* in_use = nullptr;

}  // namespace

Files& files_in_use() { return in_use != nullptr ? *in_use : system_files(); }

FilesInUse::FilesInUse(Files& files) : previous_(in_use) { in_use = &files; }

FilesInUse::~FilesInUse() { in_use = previous_; }

std::string_view name_without_blanks(std::string_view name) {
  // A name that is empty or all blanks gives an empty view.
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

std::string temporary_name(const std::string& target, int attempt) {
  const std::size_t folder = folder_length(target);
  // Example: "out/a.txt" with attempt 2 gives "out/.a.txt.2.tmp"; attempt 0 gives
  // "out/.a.txt.tmp".
  std::string name = target.substr(0, folder) + "." + target.substr(folder);
  if (attempt > 0) {
    name += "." + std::to_string(attempt);
  }
  return name + ".tmp";
}

}  // namespace io::file
