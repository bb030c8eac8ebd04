/*
 * Checks a plane's signed distances, its sides and its ray hits, using a horizontal plane at
 * height 2 so that the expected numbers follow from y alone.
 */
#include "engine/math/Plane.h"

#include <gtest/gtest.h>

#include "tests/engine/math/Near.h"

namespace engine {
namespace {

using testing::VecNear;

TEST(Plane, DistancesSidesAndRaycast) {
  const Plane ground(Vector3::up, Vector3(0, 2, 0));
  EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({5, 5, 5}), 3.0f);
  EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({0, 0, 0}), -2.0f);
  EXPECT_TRUE(ground.GetSide({0, 3, 0}));
  EXPECT_FALSE(ground.GetSide({0, 1, 0}));
  // Both points lie below the plane, so their signed distances are both negative.
  EXPECT_TRUE(ground.SameSide({0, 0, 0}, {9, -4, 1}));
  EXPECT_TRUE(VecNear(ground.ClosestPointOnPlane({3, 7, -1}), {3, 2, -1}));
  EXPECT_TRUE(VecNear(Plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0}).normal, Vector3::up));

  struct Case {
    Ray ray;
    bool hit;
    float enter;
  };
  // Hits need the plane ahead of the origin: upwards it lies 8 units behind, giving false with -8,
  // and the parallel ray never meets it, giving false with 0.
  const Case cases[] = {{Ray({0, 10, 0}, Vector3::down), true, 8.0f},
                        {Ray({0, 10, 0}, {0, -1, 1}), true, 8.0f * 1.4142135f},
                        {Ray({0, 10, 0}, Vector3::up), false, -8.0f},
                        {Ray({0, 10, 0}, Vector3::right), false, 0.0f}};
  for (const Case& c : cases) {
    float enter = 123.0f;
    EXPECT_EQ(ground.Raycast(c.ray, enter), c.hit) << c.ray.ToString();
    EXPECT_NEAR(enter, c.enter, 1e-4f) << c.ray.ToString();
  }
  const Plane f = ground.flipped();
  EXPECT_TRUE(f.GetSide({0, 1, 0}));
}

}  // namespace
}  // namespace engine
