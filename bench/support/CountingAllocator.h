#pragma once
// A bench program that links CountingAllocator.cpp counts every heap allocation it makes: read the
// count before and after the timed work.

namespace zindle::bench {

/// Heap allocations made so far by this program (operator new in all its forms).
long long AllocationCount();

}  // namespace zindle::bench
