#include <sys/mman.h>

#include <cstdlib>

#include "io/large_block.h"

namespace io {

// posix_memalign rather than aligned_alloc: it is there on every macOS.
void* allocate_system_block(std::size_t bytes) {
  void* block = nullptr;
  if (::posix_memalign(&block, k_large_page, bytes) != 0) {
    return nullptr;
  }
#ifdef MADV_HUGEPAGE  // a Linux hint; elsewhere the block is plain memory
  ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return block;
}

void free_system_block(void* block) { std::free(block); }

}  // namespace io
