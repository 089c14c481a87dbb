/*
 * Gives the four stop signals a handler that removes the kept temporary files, writes the line of
 * the input in progress, and then raises the signal again with its default action, so the program
 * ends as that signal would end it. StopDeferred blocks those signals on the calling thread. A
 * depth count lets deferrals nest: only the outermost one blocks the signals and restores the mask
 * it saved.
 */
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "io/stop.h"
#include "io/stop_state.h"

namespace io {
namespace {

constexpr int k_stop_signals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};
constexpr int k_signal_count = 4;

// The action each signal had when StopCleanUp began; the destructor puts it back only for the
// signals that got a handler.
struct sigaction actions_before[k_signal_count];
bool is_handled[k_signal_count] = {};

// Goes from 0 to 1 when the signals are blocked and back to 0 when mask_before is restored; the
// deferrals in between change only the count.
int deferred_depth = 0;
sigset_t mask_before;

sigset_t stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int number : k_stop_signals) {
    sigaddset(&signals, number);
  }
  return signals;
}

// Retries after EINTR and stops silently on any other error or a zero-byte write, since inside a
// handler there is nowhere to report it.
void write_all(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDERR_FILENO, bytes, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Only calls that a signal handler may make.
void clean_up() {
  for (int slot = 0; slot < stop_state::k_names; ++slot) {
    if (const char* name = stop_state::name_slot(slot).load()) {
      ::unlink(name);
    }
  }
  if (const std::string* line = stop_state::line_slot().load()) {
    write_all(line->data(), line->size());
  }
}

// The stop's own default action ends the program once the handler returns.
// An error stream that is a closed pipe must not end it by SIGPIPE instead.
void on_stop(int number) {
  if (number != SIGPIPE) {
    ::signal(SIGPIPE, SIG_IGN);
  }
  clean_up();
  ::signal(number, SIG_DFL);
  ::raise(number);
}

}  // namespace

StopCleanUp::StopCleanUp() {
  for (int i = 0; i < k_signal_count; ++i) {
    ::sigaction(k_stop_signals[i], nullptr, &actions_before[i]);
    // An ignored signal gets no handler here and is not touched again by the destructor.
    is_handled[i] = actions_before[i].sa_handler != SIG_IGN;
    if (is_handled[i]) {
      struct sigaction action {};
      action.sa_handler = on_stop;
      // While the handler runs, all four signals are blocked, so a second stop cannot break into
      // clean_up.
      action.sa_mask = stop_signals();
      action.sa_flags = SA_RESTART;
      ::sigaction(k_stop_signals[i], &action, nullptr);
    }
  }
}

StopCleanUp::~StopCleanUp() {
  for (int i = 0; i < k_signal_count; ++i) {
    if (is_handled[i]) {
      ::sigaction(k_stop_signals[i], &actions_before[i], nullptr);
    }
  }
  // Clearing the line means a later clean_up_after_stop writes nothing.
  set_line("");
}

StopDeferred::StopDeferred() {
  if (deferred_depth++ == 0) {
    const sigset_t signals = stop_signals();
    ::pthread_sigmask(SIG_BLOCK, &signals, &mask_before);
  }
}

StopDeferred::~StopDeferred() {
  if (--deferred_depth == 0) {
    ::pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
  }
}

void clean_up_after_stop() {
  // Blocking the signals here keeps a real stop from running clean_up at the same time.
  const StopDeferred deferred;
  clean_up();
}

}  // namespace io
