/*
 * Checks that a ray keeps its direction at unit length, so GetPoint takes a distance: 2.5 along
 * (0, 0, 10) moves 2.5, not 25.
 */
#include "engine/math/Ray.h"

#include <gtest/gtest.h>

#include "tests/engine/math/Near.h"

namespace engine {
namespace {

using testing::VecNear;

TEST(Ray, NormalisesDirection) {
  const Ray r({1, 0, 0}, {0, 0, 10});
  EXPECT_TRUE(VecNear(r.direction, Vector3::forward));
  EXPECT_TRUE(VecNear(r.GetPoint(2.5f), {1, 0, 2.5f}));
}

}  // namespace
}  // namespace engine
