/*
 * Carries out the file operations with POSIX calls, and runs again any call that a signal
 * interrupts with EINTR. Reads and writes at a non-negative offset use pread and pwrite, which
 * leave the descriptor's position alone. An output written whole goes to a temporary that
 * open_temporary creates beside the resolved target. put_in_place renames that temporary over the
 * target, and remove_temporary unlinks it, each with stops deferred. system_files hands out one
 * SystemFiles for the whole process.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "io/stop.h"
#include "io/system_files.h"

namespace io::file {
namespace {

// Runs a system call again while a signal interrupts it.
template <typename Call>
auto retry_interrupted(Call call) {
  // result takes the call's own return type, so one loop serves the int of open and ftruncate and
  // the int64 of the read and write lambdas.
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace

int SystemFiles::open(const std::string& name, const OpenRequest& request) {
  // O_CLOEXEC keeps the descriptor from passing to programs this process starts.
  int flags = (request.read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  if (request.create) {
    // With O_EXCL a create fails with EEXIST when the name already exists, instead of opening that
    // file.
    flags |= O_CREAT | O_EXCL;
  }
  return retry_interrupted([&] {
    return ::open(name.c_str(), flags, static_cast<mode_t>(request.mode));
  });
}

int SystemFiles::close(int fd) { return ::close(fd); }

bool SystemFiles::name_exists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0;
}

bool SystemFiles::folder_missing(const std::string& name) {
  const auto slash = name.find_last_of('/');
  // A name with no slash lies in the current folder, and one whose only slash comes first lies in
  // the root; both count as present. "out/a.txt" checks "out".
  if (slash == std::string::npos || slash == 0) {
    return false;
  }
  struct stat info {};
  // A parent that stat cannot reach, or that is not a folder, counts as missing.
  return ::stat(name.substr(0, slash).c_str(), &info) != 0 ||
         !S_ISDIR(info.st_mode);
}

bool SystemFiles::kind_of(int fd, Kind& kind) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return false;
  }
  kind = S_ISREG(info.st_mode)   ? Kind::regular
         : S_ISDIR(info.st_mode) ? Kind::folder
                                 : Kind::other;
  return true;
}

std::int64_t SystemFiles::read(int fd, char* buffer, std::size_t size,
                               std::int64_t offset) {
  // A negative offset reads at the descriptor's current position and moves it; any other offset
  // goes through pread.
  return retry_interrupted([&]() -> std::int64_t {
    return offset < 0 ? ::read(fd, buffer, size)
                      : ::pread(fd, buffer, size, static_cast<off_t>(offset));
  });
}

std::int64_t SystemFiles::write(int fd, const char* buffer, std::size_t size,
                                std::int64_t offset) {
  return retry_interrupted([&]() -> std::int64_t {
    return offset < 0 ? ::write(fd, buffer, size)
                      : ::pwrite(fd, buffer, size, static_cast<off_t>(offset));
  });
}

int SystemFiles::seek_to_start(int fd) {
  return ::lseek(fd, 0, SEEK_SET) < 0 ? -1 : 0;
}

int SystemFiles::cut(int fd, std::int64_t length) {
  return retry_interrupted(
      [&] { return ::ftruncate(fd, static_cast<off_t>(length)); });
}

int SystemFiles::set_permissions(int fd, unsigned bits) {
  return ::fchmod(fd, static_cast<mode_t>(bits));
}

namespace {

// An output name that is a symbolic link is written through: the file it
// points to is replaced, and the link stays.
std::string target_of(const std::string& name) {
  struct stat info {};
  // lstat examines the name itself, not what it points to; a name that is not a link, or that
  // cannot be examined, is used as given.
  if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
    return name;
  }
  std::error_code error;
  const std::filesystem::path target =
      std::filesystem::weakly_canonical(name, error);
  return error ? name : target.string();
}

}  // namespace

int SystemFiles::open_temporary(const std::string& name, unsigned mode,
                                Temporary& temporary) {
  temporary.target = target_of(name);
  struct stat replaced {};
  // stat follows links, so replaces tells whether the target exists; its st_mode is used for the
  // temporary below.
  temporary.replaces = ::stat(temporary.target.c_str(), &replaced) == 0;
  // A stop sees the file with its name kept, or neither.
  const StopDeferred deferred;
  // Each attempt tries a new name from temporary_name. A name already taken moves on to the next,
  // and any other failure ends at once.
  for (int attempt = 0; attempt < k_temporary_attempts; ++attempt) {
    temporary.name = temporary_name(temporary.target, attempt);
    const int fd = retry_interrupted([&] {
      return ::open(temporary.name.c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                    static_cast<mode_t>(mode));
    });
    if (fd < 0 && errno == EEXIST) {
      continue;
    }
    if (fd < 0) {
      return -1;
    }
    // The mask 07777 drops the file-type bits so the temporary takes the replaced file's
    // permissions. On failure errno is saved across close and unlink.
    if (temporary.replaces && ::fchmod(fd, replaced.st_mode & 07777) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.name.c_str());
      errno = error;
      return -1;
    }
    keep_temporary_name(temporary.name);
    return fd;
  }
  return -1;
}

int SystemFiles::put_in_place(const Temporary& temporary) {
  const StopDeferred deferred;
  // The name is forgotten only after a successful rename, so a failed rename leaves it kept for
  // remove_temporary.
  if (::rename(temporary.name.c_str(), temporary.target.c_str()) != 0) {
    return -1;
  }
  forget_temporary_name(temporary.name);
  return 0;
}

int SystemFiles::remove_temporary(const Temporary& temporary) {
  const StopDeferred deferred;
  const int removed = ::unlink(temporary.name.c_str());
  // The name is forgotten whether or not unlink succeeded; errno is put back afterwards so the
  // caller sees the unlink's error.
  const int error = errno;
  forget_temporary_name(temporary.name);
  errno = error;
  return removed;
}

void set_up_standard_output() {}

std::size_t folder_length(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  // Length of the folder part including its slash: "a/b.txt" gives 2, "b.txt" gives 0.
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string SystemFiles::identity(const std::string& name) {
  std::error_code error;
  // Makes the name absolute and resolves links, "." and "..", so two names of one file give one
  // string; on error the name comes back as given.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(
      std::filesystem::absolute(name, error), error);
  return error ? name : resolved.string();
}

Files& system_files() {
  static SystemFiles files;
  return files;
}

}  // namespace io::file
