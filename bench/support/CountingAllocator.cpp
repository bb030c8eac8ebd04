/*
 * Replaces the global operator new and delete so that allocations made through them bump one
 * atomic counter, which AllocationCount reads. The memory itself comes from malloc and goes back
 * through free.
 */
#include "bench/support/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> g_allocations{0};
[[gnu::noinline]] void* Acquire(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which operator new would take for a failure and throw.
  return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void Release(void* p) { std::free(p); }
}  // namespace

long long zindle::bench::AllocationCount() { return g_allocations.load(); }

void* operator new(std::size_t size) {
  if (void* p = Acquire(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Acquire(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Acquire(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
