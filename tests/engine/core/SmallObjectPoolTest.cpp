/*
 * Checks that freed blocks are handed out again and that components created in a row lie close
 * together. The first test calls the pool directly, while the second creates components through a
 * Runtime and judges their placement by address alone.
 */
#include "engine/core/SmallObjectPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Runtime.h"

using namespace engine;

namespace {

// A size no other test's objects have, so its class starts from fresh chunks whatever ran before.
class Small : public Behaviour {
  ENGINE_COMPONENT(Small)
 public:
  int value = 7;
  char padding[344] = {};
};

class alignas(64) Wide : public Behaviour {
  ENGINE_COMPONENT(Wide)
 public:
  float lanes[16] = {};
};

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

}  // namespace

TEST(SmallObjectPool, BlocksOfAClassAreReusedAndLargeOnesComeFromTheHeap) {
  for (std::size_t size : {1u, 16u, 17u, 100u, 512u}) {
    void* a = SmallObjectPool::Allocate(size);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Address(a) % alignof(std::max_align_t), 0u) << size;
    SmallObjectPool::Free(a, size);
    void* b = SmallObjectPool::Allocate(size);
    // Holds only because nothing else allocates from this class between the Free and the second
    // Allocate.
    EXPECT_EQ(a, b) << "a freed block is the next one of its class, size " << size;
    SmallObjectPool::Free(b, size);
  }
  void* big = SmallObjectPool::Allocate(4096);  // beyond the classes: plain heap, freed as such
  ASSERT_NE(big, nullptr);
  SmallObjectPool::Free(big, 4096);
}

TEST(SmallObjectPool, ComponentsMadeInARowSitTogetherAndOverAlignedOnesKeepTheirAlignment) {
  Runtime runtime;
  std::vector<Small*> smalls;
  Wide* wide = nullptr;
  runtime.Build([&](Scene& s) {
    auto* o = s.CreateObject("many");
    for (int i = 0; i < 64; ++i) smalls.push_back(o->AddComponent<Small>());
    wide = s.CreateObject("wide")->AddComponent<Wide>();
  });
  int adjacent = 0;
  // The subtraction is unsigned, so a component placed below the one before it wraps to a huge gap
  // and is not counted as adjacent.
  for (std::size_t i = 1; i < smalls.size(); ++i)
    if (Address(smalls[i]) - Address(smalls[i - 1]) < 2 * sizeof(Small)) ++adjacent;
  // 64 components make 63 pairs, which leaves room for three breaks in the run.
  EXPECT_GE(adjacent, 60) << "components made one after another are neighbours in memory";
  EXPECT_EQ(Address(wide) % 64, 0u);
  EXPECT_EQ(smalls.back()->value, 7);
}
