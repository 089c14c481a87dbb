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

#include "io/system_files.h"

namespace io::file {
namespace {

// One call of the C runtime moves at most this many bytes.
constexpr std::size_t k_largest_call = std::size_t{1} << 30;

bool move_to(int fd, std::int64_t offset) {
  return offset < 0 || ::_lseeki64(fd, offset, SEEK_SET) >= 0;
}

// Names are UTF-8, as the command line gives them; a name that is not (a
// piped answer written in the ANSI code page) is taken in that code page.
std::wstring wide_name(const std::string& name) {
  if (name.empty()) {
    return {};
  }
  for (const UINT code_page : {UINT{CP_UTF8}, UINT{CP_ACP}}) {
    const DWORD flags = code_page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int size =
        ::MultiByteToWideChar(code_page, flags, name.data(),
                              static_cast<int>(name.size()), nullptr, 0);
    if (size > 0) {
      std::wstring wide(static_cast<std::size_t>(size), L'\0');
      ::MultiByteToWideChar(code_page, flags, name.data(),
                            static_cast<int>(name.size()), wide.data(), size);
      return wide;
    }
  }
  return {};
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

void use_binary_standard_output() {
  std::fflush(stdout);
  std::fflush(stderr);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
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
  const std::u8string text = std::filesystem::path(resolved).u8string();
  return std::string(text.begin(), text.end());
}

Files& system_files() {
  static SystemFiles files;
  return files;
}

}  // namespace io::file
