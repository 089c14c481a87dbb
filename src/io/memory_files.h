// Files held in memory by name: a whole run reads and writes them as it
// does the system's files, without touching the disk. For tests and fuzz
// targets, through FilesInUse.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/file.h"

namespace io::file {

class MemoryFiles final : public Files {
 public:
  // A file of these bytes under this name, replacing any before.
  void put(const std::string& name, std::string bytes);
  // The bytes of a file; nullptr when there is none of that name.
  const std::string* bytes(const std::string& name) const;
  std::vector<std::string> names() const;
  // No file and no open descriptor is left.
  void clear();

  int open(const std::string& name, const OpenRequest& request) override;
  int close(int fd) override;
  bool name_exists(const std::string& name) override;
  bool folder_missing(const std::string& name) override;
  bool kind_of(int fd, Kind& kind) override;
  std::int64_t read(int fd, char* buffer, std::size_t size,
                    std::int64_t offset) override;
  std::int64_t write(int fd, const char* buffer, std::size_t size,
                     std::int64_t offset) override;
  int seek_to_start(int fd) override;
  int cut(int fd, std::int64_t length) override;
  int set_permissions(int fd, unsigned bits) override;
  std::string identity(const std::string& name) override;
  int open_temporary(const std::string& name, unsigned mode,
                     Temporary& temporary) override;
  int put_in_place(const Temporary& temporary) override;
  int remove_temporary(const Temporary& temporary) override;

 private:
  struct Descriptor {
    std::shared_ptr<std::string> file;
    bool read_only;
  };
  Descriptor* find(int fd);

  // A file stays while a descriptor holds it, as on disk.
  std::map<std::string, std::shared_ptr<std::string>> files_;
  std::map<int, Descriptor> open_;
  int next_fd_ = 3;
};

}  // namespace io::file
