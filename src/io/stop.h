// A run over files stopped part way: by Ctrl-C, a closed terminal or pipe,
// or a kill (SIGINT, SIGHUP, SIGPIPE, SIGTERM; on Windows Ctrl-C, Ctrl-Break
// and the console's close event). Each written file is a temporary file
// until its input's run ends (file.h), so a stop removes the temporary files
// open at that moment, writes one line naming the input in progress, and
// ends the program as the stop itself would have: the files finished before
// stay, and a shell or a script sees the signal. The POSIX handler does only
// what a signal handler may (unlink, write, signal, raise); the Windows one
// runs on a thread of its own while the files are open. One file per
// platform: stop_posix.cpp, stop_win32.cpp.
#pragma once

#include <string>
#include <string_view>

namespace io {

// While it is alive a stop cleans up before the program ends. A signal
// that was ignored when it began stays ignored.
class StopCleanUp {
 public:
  StopCleanUp();
  ~StopCleanUp();
  StopCleanUp(const StopCleanUp&) = delete;
  StopCleanUp& operator=(const StopCleanUp&) = delete;

  // The line a stop writes to the error stream while an input is in
  // progress, with its line end; empty while none is.
  void set_line(std::string_view line);
};

// While one is alive a stop waits until it ends: the program's own steps
// with the temporary files (made and kept, put in place, removed) are never
// cut in two. They nest.
class StopDeferred {
 public:
  StopDeferred();
  ~StopDeferred();
  StopDeferred(const StopDeferred&) = delete;
  StopDeferred& operator=(const StopDeferred&) = delete;
};

// The names of the temporary files open now, as the file layer makes and
// ends them; kept where a stop finds them without allocating or locking.
void keep_temporary_name(const std::string& name);
void forget_temporary_name(const std::string& name);

// What a stop does before the program ends, done now: every kept temporary
// file removed, and the line written. The tests call it directly.
void clean_up_after_stop();

}  // namespace io
