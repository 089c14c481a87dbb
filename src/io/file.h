// The few operations the unit table needs from the system, declared once and
// implemented once per platform, and once more over memory. Every failure
// leaves its error number in errno, so a failure report shows what the
// system said.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace io::file {

enum class Kind { regular, folder, other };

struct OpenRequest {
  bool read_only = false;
  bool create = false;   // create the file; it must not exist
  unsigned mode = 0666;  // permission bits of a created file, less the mask
};

// The file operations that the unit table needs. The system's files are
// one implementation, one file per platform; files held in memory, for the
// tests and fuzz targets that want no disk, are another. Every failure leaves
// its error number in errno.
class Files {
 public:
  virtual ~Files() = default;

  // Opens a file as raw bytes; -1 on failure.
  virtual int open(const std::string& name, const OpenRequest& request) = 0;
  virtual int close(int fd) = 0;

  virtual bool name_exists(const std::string& name) = 0;
  // A name whose folder is missing or is no folder.
  virtual bool folder_missing(const std::string& name) = 0;
  // What an open descriptor refers to; false on failure.
  virtual bool kind_of(int fd, Kind& kind) = 0;

  // Reads or writes at a byte offset of a regular file, or where a pipe or
  // device stands when offset is negative. Returns the bytes moved, -1 on
  // failure; an interrupted call is retried.
  virtual std::int64_t read(int fd, char* buffer, std::size_t size,
                            std::int64_t offset) = 0;
  virtual std::int64_t write(int fd, const char* buffer, std::size_t size,
                             std::int64_t offset) = 0;

  // Moves a pipe or device back to its start; -1 where it cannot move.
  virtual int seek_to_start(int fd) = 0;
  // Cuts the file at length; -1 on failure.
  virtual int cut(int fd, std::int64_t length) = 0;
  // Sets exactly these permission bits, where the system has them.
  virtual int set_permissions(int fd, unsigned bits) = 0;

  // A text that two names of one file share: the name made absolute with
  // its folder resolved, and where the system ignores case, without case.
  virtual std::string identity(const std::string& name) = 0;
};

// The system's files.
Files& system_files();

// The files that the operations below reach: the system's, unless a
// FilesInUse is alive; then the files it names, until it ends.
Files& files_in_use();

class FilesInUse {
 public:
  explicit FilesInUse(Files& files);
  ~FilesInUse();
  FilesInUse(const FilesInUse&) = delete;
  FilesInUse& operator=(const FilesInUse&) = delete;

 private:
  Files* previous_;
};

inline int open(const std::string& name, const OpenRequest& request) {
  return files_in_use().open(name, request);
}
inline int close(int fd) { return files_in_use().close(fd); }
inline bool name_exists(const std::string& name) {
  return files_in_use().name_exists(name);
}
inline bool folder_missing(const std::string& name) {
  return files_in_use().folder_missing(name);
}
inline bool kind_of(int fd, Kind& kind) {
  return files_in_use().kind_of(fd, kind);
}
inline std::int64_t read(int fd, char* buffer, std::size_t size,
                         std::int64_t offset) {
  return files_in_use().read(fd, buffer, size, offset);
}
inline std::int64_t write(int fd, const char* buffer, std::size_t size,
                          std::int64_t offset) {
  return files_in_use().write(fd, buffer, size, offset);
}
inline int seek_to_start(int fd) { return files_in_use().seek_to_start(fd); }
inline int cut(int fd, std::int64_t length) {
  return files_in_use().cut(fd, length);
}
inline int set_permissions(int fd, unsigned bits) {
  return files_in_use().set_permissions(fd, bits);
}
inline std::string identity(const std::string& name) {
  return files_in_use().identity(name);
}

// A file's name as it is opened: without the blanks before and after it.
std::string_view name_without_blanks(std::string_view name);
// The length of the folder part of a name, its last separator included; 0
// when the name has none.
std::size_t folder_length(const std::string& name);
// Standard output and error carry the program's bytes as they stand.
void use_binary_standard_output();

}  // namespace io::file
