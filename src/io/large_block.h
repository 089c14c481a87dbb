// Memory for the big fixed tables: one block, aligned to a large page, and on
// large pages where the system offers them, so that filling it costs a
// handful of page faults instead of thousands.
#pragma once

#include <cstddef>

namespace io {

inline constexpr std::size_t k_large_page = std::size_t{1} << 21;

// A block of at least bytes, a multiple of k_large_page; nullptr when the
// memory cannot be had.
void* allocate_large_block(std::size_t bytes);
void free_large_block(void* block);

}  // namespace io
