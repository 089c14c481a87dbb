/*
 * Keeps file bytes as shared strings in a map by name, and open descriptors in a second map by
 * number. Each descriptor holds its own pointer to the bytes. Replacing or erasing a name leaves
 * open descriptors working on the bytes they had. Reads and writes need an explicit offset. A
 * temporary is an ordinary entry, moved by reassigning the map.
 */
#include "io/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace io::file {

void MemoryFiles::put(const std::string& name, std::string bytes) {
  // A new string replaces the entry, so descriptors already open on the old bytes keep them.
  files_[name] = std::make_shared<std::string>(std::move(bytes));
}

const std::string* MemoryFiles::bytes(const std::string& name) const {
  const auto it = files_.find(name);
  return it != files_.end() ? it->second.get() : nullptr;
}

std::vector<std::string> MemoryFiles::names() const {
  std::vector<std::string> all;
  for (const auto& [name, file] : files_) {
    all.push_back(name);
  }
  return all;
}

void MemoryFiles::clear() {
  files_.clear();
  // Open descriptors go too, so no bytes outlive the call through them.
  open_.clear();
}

MemoryFiles::Descriptor* MemoryFiles::find(int fd) {
  const auto it = open_.find(fd);
  if (it == open_.end()) {
    // Setting EBADF here lets each caller simply return -1.
    errno = EBADF;
    return nullptr;
  }
  return &it->second;
}

int MemoryFiles::open(const std::string& name, const OpenRequest& request) {
  auto it = files_.find(name);
  if (request.create) {
    if (it != files_.end()) {
      errno = EEXIST;
      return -1;
    }
    it = files_.emplace(name, std::make_shared<std::string>()).first;
  } else if (it == files_.end()) {
    errno = ENOENT;
    return -1;
  }
  open_[next_fd_] = Descriptor{it->second, request.read_only};
  // Numbers start at 3 and only grow, so a closed number is never handed out again.
  return next_fd_++;
}

int MemoryFiles::close(int fd) {
  if (open_.erase(fd) == 0) {
    errno = EBADF;
    return -1;
  }
  return 0;
}

bool MemoryFiles::name_exists(const std::string& name) {
  return files_.count(name) != 0;
}

// Memory has no folders: every name stands in one that exists.
bool MemoryFiles::folder_missing(const std::string&) { return false; }

bool MemoryFiles::kind_of(int fd, Kind& kind) {
  if (find(fd) == nullptr) {
    return false;
  }
  kind = Kind::regular;
  return true;
}

std::int64_t MemoryFiles::read(int fd, char* buffer, std::size_t size,
                               std::int64_t offset) {
  const Descriptor* open = find(fd);
  if (open == nullptr || offset < 0) {
    // No current position is kept, so a negative offset fails with ESPIPE, as it would on a pipe.
    errno = open == nullptr ? EBADF : ESPIPE;
    return -1;
  }
  const std::string& file = *open->file;
  const auto at = static_cast<std::size_t>(offset);
  // At or past the end gives 0. A 10-byte file read for 5 at offset 8 gives 2 bytes.
  if (at >= file.size()) {
    return 0;
  }
  const std::size_t moved = std::min(size, file.size() - at);
  std::memcpy(buffer, file.data() + at, moved);
  return static_cast<std::int64_t>(moved);
}

std::int64_t MemoryFiles::write(int fd, const char* buffer, std::size_t size,
                                std::int64_t offset) {
  Descriptor* open = find(fd);
  if (open == nullptr || open->read_only || offset < 0) {
    // A read-only descriptor refuses writes with EBADF, as a descriptor opened O_RDONLY does.
    errno = open == nullptr ? EBADF : open->read_only ? EBADF : ESPIPE;
    return -1;
  }
  std::string& file = *open->file;
  const auto at = static_cast<std::size_t>(offset);
  // A write at the end, which is nearly every write, appends.
  if (at == file.size()) {
    file.append(buffer, size);
    return static_cast<std::int64_t>(size);
  }
  // A write beyond the end fills the gap with zero bytes: writing 3 at offset 6 into 4 bytes makes
  // 9, with bytes 4 and 5 zero.
  if (file.size() < at + size) {
    file.resize(at + size, '\0');
  }
  std::memcpy(file.data() + at, buffer, size);
  return static_cast<std::int64_t>(size);
}

int MemoryFiles::seek_to_start(int fd) { return find(fd) != nullptr ? 0 : -1; }

int MemoryFiles::cut(int fd, std::int64_t length) {
  Descriptor* open = find(fd);
  if (open == nullptr || length < 0) {
    errno = open == nullptr ? EBADF : EINVAL;
    return -1;
  }
  // A length beyond the end grows the file with zero bytes.
  open->file->resize(static_cast<std::size_t>(length), '\0');
  return 0;
}

int MemoryFiles::set_permissions(int fd, unsigned) {
  return find(fd) != nullptr ? 0 : -1;
}

std::string MemoryFiles::identity(const std::string& name) { return name; }

// Memory has no links and no permission bits, and no stop reaches it.
int MemoryFiles::open_temporary(const std::string& name, unsigned,
                                Temporary& temporary) {
  temporary.target = name;
  temporary.replaces = name_exists(name);
  for (int attempt = 0; attempt < k_temporary_attempts; ++attempt) {
    temporary.name = temporary_name(name, attempt);
    // The first name not in use is opened as a new file.
    if (!name_exists(temporary.name)) {
      return open(temporary.name, OpenRequest{false, true});
    }
  }
  // Every attempted name was taken.
  errno = EEXIST;
  return -1;
}

int MemoryFiles::put_in_place(const Temporary& temporary) {
  const auto it = files_.find(temporary.name);
  if (it == files_.end()) {
    errno = ENOENT;
    return -1;
  }
  // The target now shares the temporary's bytes, replacing any file there, and descriptors open on
  // the temporary keep writing into it.
  files_[temporary.target] = it->second;
  files_.erase(temporary.name);
  return 0;
}

int MemoryFiles::remove_temporary(const Temporary& temporary) {
  if (files_.erase(temporary.name) == 0) {
    errno = ENOENT;
    return -1;
  }
  return 0;
}

}  // namespace io::file
