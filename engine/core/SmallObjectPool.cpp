#include "engine/core/SmallObjectPool.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

namespace engine {

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = SmallObjectPool::kLargest / kGrain;
constexpr std::size_t kChunkBytes = 64 * 1024;
// Chunks start on a cache line, so that a 64-byte block (a simple routine's frame) is one line.
constexpr std::align_val_t kChunkAlignment{64};

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex lock;
  std::array<FreeBlock*, kClasses> free{};
  // The unused tail of each class's current chunk.
  std::array<char*, kClasses> next{};
  std::array<char*, kClasses> end{};
  std::vector<char*> chunks;  // every chunk, so that leak checkers see them held
};

// Never destroyed: components of static scenes may be freed after other statics are gone.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

}  // namespace

void* SmallObjectPool::Allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  const std::size_t blockBytes = (c + 1) * kGrain;
  Pool& pool = ThePool();
  std::lock_guard guard(pool.lock);
  if (FreeBlock* b = pool.free[c]) {
    pool.free[c] = b->next;
    return b;
  }
  if (pool.next[c] == nullptr || pool.next[c] + blockBytes > pool.end[c]) {
    char* chunk = static_cast<char*>(::operator new(kChunkBytes, kChunkAlignment));
    pool.chunks.push_back(chunk);
    pool.next[c] = chunk;
    pool.end[c] = chunk + kChunkBytes - kChunkBytes % blockBytes;
  }
  void* block = pool.next[c];
  pool.next[c] += blockBytes;
  return block;
}

void SmallObjectPool::Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0) size = 1;
  if (size > kLargest) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = ClassOf(size);
  Pool& pool = ThePool();
  std::lock_guard guard(pool.lock);
  auto* b = static_cast<FreeBlock*>(block);
  b->next = pool.free[c];
  pool.free[c] = b;
}

}  // namespace engine
