/*
 * Gets blocks aligned to k_large_page from the C runtime's aligned allocator, and frees them with
 * its matching call.
 */
#include <malloc.h>

#include "io/large_block.h"

namespace io {

void* allocate_system_block(std::size_t bytes) {
  return ::_aligned_malloc(bytes, k_large_page);
}

void free_system_block(void* block) { ::_aligned_free(block); }

}  // namespace io
