/*
 * Holds what a stop reads while it cleans up: a fixed table of temporary-file name slots and one
 * pointer to the line of the input in progress. Every change to them happens while a StopDeferred
 * is alive, so a stop never meets a half-made change. Each name is copied into its own array; when
 * every slot is full, the copy is freed and that file is not kept.
 */
#include "io/stop.h"

#include <cstring>

#include "io/stop_state.h"

namespace io {
namespace stop_state {
namespace {

std::atomic<const char*> names[k_names] = {};
std::atomic<const std::string*> line = nullptr;

}  // namespace

std::atomic<const char*>& name_slot(int slot) { return names[slot]; }
std::atomic<const std::string*>& line_slot() { return line; }

}  // namespace stop_state

// Each change is whole before a stop can see it: a stop that comes in
// between waits for it.
void StopCleanUp::set_line(std::string_view line) {
  // The copy is made before the stop is deferred, so nothing is allocated while a stop waits; an
  // empty line stores null.
  const std::string* text = line.empty() ? nullptr : new std::string(line);
  const StopDeferred deferred;
  // The old line is deleted only while the stop is deferred, so clean_up cannot be reading it at
  // that moment.
  delete stop_state::line_slot().exchange(text);
}

void keep_temporary_name(const std::string& name) {
  char* copy = new char[name.size() + 1];
  std::memcpy(copy, name.c_str(), name.size() + 1);
  const StopDeferred deferred;
  for (int slot = 0; slot < stop_state::k_names; ++slot) {
    const char* empty = nullptr;
    // The first null slot takes the copy; if all k_names slots are taken, the loop ends and the
    // copy is freed below.
    if (stop_state::name_slot(slot).compare_exchange_strong(empty, copy)) {
      return;
    }
  }
  delete[] copy;
}

void forget_temporary_name(const std::string& name) {
  const StopDeferred deferred;
  for (int slot = 0; slot < stop_state::k_names; ++slot) {
    const char* kept = stop_state::name_slot(slot).load();
    if (kept != nullptr && name == kept) {
      stop_state::name_slot(slot).store(nullptr);
      delete[] kept;
      return;
    }
  }
}

}  // namespace io
