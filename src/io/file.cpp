#include "io/file.h"

namespace io::file {
namespace {

Files* in_use = nullptr;

}  // namespace

Files& files_in_use() { return in_use != nullptr ? *in_use : system_files(); }

FilesInUse::FilesInUse(Files& files) : previous_(in_use) { in_use = &files; }

FilesInUse::~FilesInUse() { in_use = previous_; }

}  // namespace io::file
