#include <windows.h>
// After windows.h:
#include <io.h>

#include "io/stop.h"
#include "io/stop_state.h"
#include "io/utf8_win32.h"

namespace io {
namespace {

// Held by the program's own steps with the temporary files, and by the
// handler, which runs on a thread of its own, from the moment it starts.
CRITICAL_SECTION& stop_lock() {
  static struct Lock {
    Lock() { ::InitializeCriticalSection(&section); }
    CRITICAL_SECTION section;
  } lock;
  return lock.section;
}

// The files are still open: they were opened to be deleted so, and go when
// the last handle closes, at the latest when the program ends.
void clean_up() {
  for (int slot = 0; slot < stop_state::k_names; ++slot) {
    if (const char* name = stop_state::name_slot(slot).load()) {
      ::DeleteFileW(wide_name(name).c_str());
    }
  }
  if (const std::string* line = stop_state::line_slot().load()) {
    write_standard_text(reinterpret_cast<HANDLE>(::_get_osfhandle(2)), *line);
  }
}

// Returning FALSE hands the event on to the system's own handler, which
// ends the program as the event asks. The lock is never left: the program
// does nothing more with its files.
BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT &&
      event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  ::EnterCriticalSection(&stop_lock());
  clean_up();
  return FALSE;
}

}  // namespace

// A console whose Ctrl-C is ignored never calls the handler for it, so an
// ignored Ctrl-C stays ignored.
StopCleanUp::StopCleanUp() {
  (void)stop_lock();
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

StopCleanUp::~StopCleanUp() {
  ::SetConsoleCtrlHandler(on_console_event, FALSE);
  set_line("");
}

StopDeferred::StopDeferred() { ::EnterCriticalSection(&stop_lock()); }

StopDeferred::~StopDeferred() { ::LeaveCriticalSection(&stop_lock()); }

void clean_up_after_stop() {
  const StopDeferred deferred;
  clean_up();
}

}  // namespace io
