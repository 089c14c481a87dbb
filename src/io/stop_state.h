// What a stop reads when it cleans up (stop.h): the names of the temporary
// files open now and the line of the input in progress. stop.cpp keeps them;
// the platform's stop_*.cpp reads them in its handler, without allocating.
#pragma once

#include <atomic>
#include <string>

namespace io::stop_state {

// At most this many temporary files are open at once; one more is not
// kept, and a stop leaves it.
inline constexpr int k_names = 16;

// Each slot holds a kept name or null; a name stays until it is forgotten.
std::atomic<const char*>& name_slot(int slot);
// The line of the input in progress, or null.
std::atomic<const std::string*>& line_slot();

}  // namespace io::stop_state
