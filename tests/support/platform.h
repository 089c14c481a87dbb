// What the tests need from the system and where the platforms differ: a
// test that cannot hold on one of them is skipped there by these flags.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace test_platform {

#ifdef _WIN32
inline constexpr bool k_windows = true;
inline int process_id() { return ::_getpid(); }
inline void set_variable(const char* name, const char* value) {
  ::_putenv_s(name, value);
}
inline void unset_variable(const char* name) { ::_putenv_s(name, ""); }
inline int make_named_pipe(const std::string&) { return -1; }
inline bool is_superuser() { return false; }
// Opens a file the way a program does that lets nobody else open it.
inline int hold_exclusively(const std::string& name) {
  int fd = -1;
  return ::_sopen_s(&fd, name.c_str(), _O_RDWR, _SH_DENYRW, 0) == 0 ? fd : -1;
}
inline void release(int fd) { ::_close(fd); }
#else
inline constexpr bool k_windows = false;
inline int process_id() { return static_cast<int>(::getpid()); }
inline void set_variable(const char* name, const char* value) {
  ::setenv(name, value, 1);
}
inline void unset_variable(const char* name) { ::unsetenv(name); }
inline int make_named_pipe(const std::string& name) {
  return ::mkfifo(name.c_str(), 0600);
}
inline bool is_superuser() { return ::geteuid() == 0; }
inline int hold_exclusively(const std::string&) { return -1; }
inline void release(int fd) { ::close(fd); }
#endif

// Removes a folder and all it holds. Windows removes no read-only file, so
// every entry is made writable first: a folder left by an earlier run, whose
// process number Wine hands out again, goes too.
inline void remove_tree(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end;
       !error && it != end; it.increment(error)) {
    std::error_code ignored;
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                    ignored);
  }
  fs::remove_all(folder, error);
}

// Windows files carry no permission bits beyond read-only, there is no
// /dev/full, and a named pipe is no file in a folder.
inline constexpr bool k_has_permission_bits = !k_windows;
inline constexpr bool k_has_full_device = !k_windows;
inline constexpr bool k_has_named_pipes = !k_windows;

}  // namespace test_platform
