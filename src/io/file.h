// The few operations the unit table needs from the system, declared once and
// implemented once per platform. Every failure leaves its error number in
// errno, so a failure report shows what the system said.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace io::file {

enum class Kind { regular, folder, other };

struct OpenRequest {
  bool read_only = false;
  bool create = false;   // create the file; it must not exist
  unsigned mode = 0666;  // permission bits of a created file, less the mask
};

// Opens a file as raw bytes; -1 on failure.
int open(const std::string& name, const OpenRequest& request);
int close(int fd);

bool name_exists(const std::string& name);
// A name whose folder is missing or is no folder.
bool folder_missing(const std::string& name);
// What an open descriptor refers to; false on failure.
bool kind_of(int fd, Kind& kind);

// Reads or writes at a byte offset of a regular file, or where a pipe or
// device stands when offset is negative. Returns the bytes moved, -1 on
// failure; an interrupted call is retried.
std::int64_t read(int fd, char* buffer, std::size_t size, std::int64_t offset);
std::int64_t write(int fd, const char* buffer, std::size_t size,
                   std::int64_t offset);

// Moves a pipe or device back to its start; -1 where it cannot move.
int seek_to_start(int fd);
// Cuts the file at length; -1 on failure.
int cut(int fd, std::int64_t length);
// Sets exactly these permission bits, where the system has them.
int set_permissions(int fd, unsigned bits);

// The length of the folder part of a name, its last separator included; 0
// when the name has none.
std::size_t folder_length(const std::string& name);
// A text that two names of one file share: the name made absolute with its
// folder resolved, and where the system ignores case, without case.
std::string identity(const std::string& name);

// Standard output and error carry the program's bytes as they stand.
void use_binary_standard_output();

}  // namespace io::file
