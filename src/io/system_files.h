// The system's files: the one class that each platform's file implements.
#pragma once

#include "io/file.h"

namespace io::file {

class SystemFiles final : public Files {
 public:
  int open(const std::string& name, const OpenRequest& request) override;
  int close(int fd) override;
  bool name_exists(const std::string& name) override;
  bool folder_missing(const std::string& name) override;
  bool kind_of(int fd, Kind& kind) override;
  // Reads at an explicit offset; Unit treats a negative return as an error held in errno and zero
  // as the end of the file.
  std::int64_t read(int fd, char* buffer, std::size_t size,
                    std::int64_t offset) override;
  // Unit treats a negative return as an error held in errno, and zero bytes written as EIO.
  std::int64_t write(int fd, const char* buffer, std::size_t size,
                     std::int64_t offset) override;
  // Unit::rewind calls this only when the unit is not a regular file; a nonzero return leaves the
  // error in errno.
  int seek_to_start(int fd) override;
  // Unit::flush calls this only on regular files, after the first data written since an open or a
  // rewind, so the file ends at that offset.
  int cut(int fd, std::int64_t length) override;
  int set_permissions(int fd, unsigned bits) override;
  std::string identity(const std::string& name) override;
  int open_temporary(const std::string& name, unsigned mode,
                     Temporary& temporary) override;
  int put_in_place(const Temporary& temporary) override;
  int remove_temporary(const Temporary& temporary) override;
};

}  // namespace io::file
