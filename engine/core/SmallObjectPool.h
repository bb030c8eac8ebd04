#pragma once
// SmallObjectPool: size classes of 16 to 512 bytes carved from 64 KiB chunks, for the objects a
// frame walks in bulk (components, routine states and coroutine frames). Objects of one class
// made one after another sit next to each other, so a walk over many of them streams through
// memory instead of hopping between unrelated heap blocks; freed blocks are reused by their
// class. Thread-safe. Chunks are kept for the life of the process.

#include <cstddef>
#include <new>

namespace engine {

class SmallObjectPool {
 public:
  static constexpr std::size_t kLargest = 512;

  /// A block of at least `size` bytes aligned for any scalar; larger sizes go to ::operator new.
  static void* Allocate(std::size_t size);
  /// Gives back a block from Allocate with the same `size`.
  static void Free(void* block, std::size_t size) noexcept;
};

/// Standard-allocator face of the pool, for std::allocate_shared and containers.
template <class T>
struct SmallObjectAllocator {
  using value_type = T;
  SmallObjectAllocator() = default;
  template <class U>
  SmallObjectAllocator(const SmallObjectAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(SmallObjectPool::Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { SmallObjectPool::Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const SmallObjectAllocator<U>&) const noexcept { return true; }
};

}  // namespace engine
