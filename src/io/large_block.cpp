/*
 * Puts a two-entry cache in front of the platform's block allocation. A freed block is kept while
 * there is room, and a later request for exactly the same byte count takes it back. A mutex guards
 * the cache, and the system calls run outside the lock.
 */
#include "io/large_block.h"

#include <array>
#include <mutex>

namespace io {
namespace {

// A run holds two tables: keeping the two blocks freed last serves the next
// run's whole.
struct FreedBlocks {
  struct Block {
    void* block = nullptr;
    std::size_t bytes = 0;
  };

  std::mutex mutex;
  std::array<Block, 2> kept;
  std::size_t count = 0;

  ~FreedBlocks() {
    for (std::size_t i = 0; i < count; ++i) {
      free_system_block(kept[i].block);
    }
  }
};

FreedBlocks& freed_blocks() {
  static FreedBlocks blocks;
  return blocks;
}

}  // namespace

void* allocate_large_block(std::size_t bytes) {
  FreedBlocks& freed = freed_blocks();
  {
    const std::lock_guard lock(freed.mutex);
    for (std::size_t i = 0; i < freed.count; ++i) {
      if (freed.kept[i].bytes == bytes) {
        void* block = freed.kept[i].block;
        // The last kept entry moves into the hole, so entries 0 to count-1 stay filled. With count
        // 2, taking entry 0 moves entry 1 there.
        freed.kept[i] = freed.kept[--freed.count];
        return block;
      }
    }
  }
  return allocate_system_block(bytes);
}

void free_large_block(void* block, std::size_t bytes) {
  if (block == nullptr) {
    return;
  }
  FreedBlocks& freed = freed_blocks();
  {
    const std::lock_guard lock(freed.mutex);
    if (freed.count < freed.kept.size()) {
      freed.kept[freed.count++] = {block, bytes};
      return;
    }
  }
  free_system_block(block);
}

}  // namespace io
