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

// A file written whole or not at all: it is written under a name of its own
// beside its target and takes the target's name only once it is complete.
struct Temporary {
  std::string name;       // the file as it is written
  std::string target;     // the name it takes when it is put in place
  bool replaces = false;  // a file of the target's name is there already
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

  // A new file, opened to read and write, that is to become the file `name`
  // stands for (where name is a symbolic link, the file it points to): it
  // is made in that file's folder under temporary_name(), and takes the
  // permission bits of the file it will replace, or mode less the mask when
  // there is none. The system's files keep its name where a stop of the
  // program removes it (stop.h). -1 on failure.
  virtual int open_temporary(const std::string& name, unsigned mode,
                             Temporary& temporary) = 0;
  // Gives a closed temporary file its target's name, replacing the file of
  // that name at once; -1 on failure.
  virtual int put_in_place(const Temporary& temporary) = 0;
  // Removes a temporary file; -1 on failure.
  virtual int remove_temporary(const Temporary& temporary) = 0;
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
inline int open_temporary(const std::string& name, unsigned mode,
                          Temporary& temporary) {
  return files_in_use().open_temporary(name, mode, temporary);
}
inline int put_in_place(const Temporary& temporary) {
  return files_in_use().put_in_place(temporary);
}
inline int remove_temporary(const Temporary& temporary) {
  return files_in_use().remove_temporary(temporary);
}

// A file's name as it is opened: without the blanks before and after it.
std::string_view name_without_blanks(std::string_view name);
// The length of the folder part of a name, its last separator included; 0
// when the name has none.
std::size_t folder_length(const std::string& name);
// The name of a temporary file for target, in its folder: a dot, target's
// last component, then ".tmp" (".1.tmp" and on for later attempts, when a
// file of the name is there). It starts with a dot and ends in ".tmp", so
// that no output's name and no pattern for inputs such as *.raw matches it.
std::string temporary_name(const std::string& target, int attempt);
// How many names open_temporary tries before it gives up.
inline constexpr int k_temporary_attempts = 100;
// Standard output and error carry the program's bytes as they stand; on a
// Windows console, the text they hold (console_text.h).
void set_up_standard_output();

}  // namespace io::file
