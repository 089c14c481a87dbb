// Memory for the big fixed tables: one block, aligned to a large page, and on
// large pages where the system offers them, so that filling it costs a
// handful of page faults instead of thousands.
#pragma once

#include <cstddef>

namespace io {

inline constexpr std::size_t k_large_page = std::size_t{1} << 21;

// A block of at least bytes, a multiple of k_large_page; nullptr when the
// memory cannot be had. A process that makes its tables again (the tests,
// the fuzz targets) gets back a block it freed, pages already in, rather
// than a new one from the system; what the block held is not cleared.
void* allocate_large_block(std::size_t bytes);
void free_large_block(void* block, std::size_t bytes);

// The platform's own allocation, under the reuse above.
void* allocate_system_block(std::size_t bytes);
void free_system_block(void* block);

}  // namespace io
