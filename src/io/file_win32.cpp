#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "io/stop.h"
#include "io/system_files.h"
#include "io/utf8_win32.h"

namespace io::file {
namespace {

// One call of the C runtime moves at most this many bytes.
constexpr std::size_t k_largest_call = std::size_t{1} << 30;

bool move_to(int fd, std::int64_t offset) {
  return offset < 0 || ::_lseeki64(fd, offset, SEEK_SET) >= 0;
}

}  // namespace

// Binary mode: no byte of a file is translated. A file held open by another
// program, or a folder given as a name, fails with EACCES.
int SystemFiles::open(const std::string& name, const OpenRequest& request) {
  int flags =
      (request.read_only ? _O_RDONLY : _O_RDWR) | _O_BINARY | _O_NOINHERIT;
  if (request.create) {
    flags |= _O_CREAT | _O_EXCL;
  }
  int fd = -1;
  const errno_t error = ::_wsopen_s(&fd, wide_name(name).c_str(), flags,
                                    _SH_DENYNO, _S_IREAD | _S_IWRITE);
  if (error != 0) {
    errno = error;
    return -1;
  }
  return fd;
}

int SystemFiles::close(int fd) { return ::_close(fd); }

bool SystemFiles::name_exists(const std::string& name) {
  struct _stat64 info {};
  return ::_wstat64(wide_name(name).c_str(), &info) == 0;
}

// Both "\" and "/" separate folders; "C:\name" and "\name" stand in a folder
// that exists.
bool SystemFiles::folder_missing(const std::string& name) {
  const auto slash = name.find_last_of("\\/");
  if (slash == std::string::npos || slash == 0 ||
      (slash == 2 && name[1] == ':')) {
    return false;
  }
  struct _stat64 info {};
  return ::_wstat64(wide_name(name.substr(0, slash)).c_str(), &info) != 0 ||
         (info.st_mode & _S_IFMT) != _S_IFDIR;
}

bool SystemFiles::kind_of(int fd, Kind& kind) {
  struct _stat64 info {};
  if (::_fstat64(fd, &info) != 0) {
    return false;
  }
  kind = (info.st_mode & _S_IFMT) == _S_IFREG   ? Kind::regular
         : (info.st_mode & _S_IFMT) == _S_IFDIR ? Kind::folder
                                                : Kind::other;
  return true;
}

std::int64_t SystemFiles::read(int fd, char* buffer, std::size_t size,
                               std::int64_t offset) {
  if (!move_to(fd, offset)) {
    return -1;
  }
  return ::_read(fd, buffer,
                 static_cast<unsigned>(std::min(size, k_largest_call)));
}

std::int64_t SystemFiles::write(int fd, const char* buffer, std::size_t size,
                                std::int64_t offset) {
  if (!move_to(fd, offset)) {
    return -1;
  }
  return ::_write(fd, buffer,
                  static_cast<unsigned>(std::min(size, k_largest_call)));
}

int SystemFiles::seek_to_start(int fd) {
  return ::_lseeki64(fd, 0, SEEK_SET) < 0 ? -1 : 0;
}

int SystemFiles::cut(int fd, std::int64_t length) {
  const errno_t error = ::_chsize_s(fd, length);
  if (error != 0) {
    errno = error;
    return -1;
  }
  return 0;
}

// Windows files carry no permission bits.
int SystemFiles::set_permissions(int, unsigned) { return 0; }

namespace {

// The error number of what the system said last.
int error_number() {
  switch (::GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EACCES;
  }
}

std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// An output name that is a symbolic link is written through: the file it
// points to is replaced, and the link stays.
std::string target_of(const std::string& name) {
  std::error_code error;
  const std::filesystem::path given(wide_name(name));
  if (!std::filesystem::is_symlink(given, error)) {
    return name;
  }
  const std::filesystem::path target =
      std::filesystem::weakly_canonical(given, error);
  return error ? name : utf8_of(target);
}

// A stop deletes the file from another thread while it is open, so it is
// opened to be deleted so.
int create_temporary(const std::string& name) {
  const HANDLE handle =
      ::CreateFileW(wide_name(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = error_number();
    return -1;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
  if (fd < 0) {
    ::CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

}  // namespace

int SystemFiles::open_temporary(const std::string& name, unsigned,
                                Temporary& temporary) {
  temporary.target = target_of(name);
  temporary.replaces = name_exists(temporary.target);
  // A stop sees the file with its name kept, or neither.
  const StopDeferred deferred;
  for (int attempt = 0; attempt < k_temporary_attempts; ++attempt) {
    temporary.name = temporary_name(temporary.target, attempt);
    const int fd = create_temporary(temporary.name);
    if (fd >= 0) {
      keep_temporary_name(temporary.name);
      return fd;
    }
    if (errno != EEXIST) {
      return -1;
    }
  }
  return -1;
}

int SystemFiles::put_in_place(const Temporary& temporary) {
  const StopDeferred deferred;
  if (::MoveFileExW(wide_name(temporary.name).c_str(),
                    wide_name(temporary.target).c_str(),
                    MOVEFILE_REPLACE_EXISTING) == 0) {
    errno = error_number();
    return -1;
  }
  forget_temporary_name(temporary.name);
  return 0;
}

int SystemFiles::remove_temporary(const Temporary& temporary) {
  const StopDeferred deferred;
  const bool removed = ::DeleteFileW(wide_name(temporary.name).c_str()) != 0;
  const int error = removed ? 0 : error_number();
  forget_temporary_name(temporary.name);
  errno = error;
  return removed ? 0 : -1;
}

void set_up_standard_output() {
  std::fflush(stdout);
  std::fflush(stderr);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  write_standard_streams_through_console();
}

std::size_t folder_length(const std::string& name) {
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) {
    return slash + 1;
  }
  // A drive of its own, as in "C:name".
  return name.size() >= 2 && name[1] == ':' ? 2 : 0;
}

std::string SystemFiles::identity(const std::string& name) {
  std::error_code error;
  const std::filesystem::path given(wide_name(name));
  std::wstring resolved = std::filesystem::weakly_canonical(
                              std::filesystem::absolute(given, error), error)
                              .wstring();
  if (error) {
    resolved = given.wstring();
  }
  ::CharLowerBuffW(resolved.data(), static_cast<DWORD>(resolved.size()));
  return utf8_of(resolved);
}

Files& system_files() {
  static SystemFiles files;
  return files;
}

}  // namespace io::file
