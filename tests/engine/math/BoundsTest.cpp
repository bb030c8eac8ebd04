/*
 * Checks axis-aligned boxes built from a centre and a full size: point and box queries, growth,
 * and ray hits. Growing changes the box in place, so the later expectations of the first case
 * build on the earlier calls.
 */
#include "engine/math/Bounds.h"

#include <gtest/gtest.h>

#include "tests/engine/math/Near.h"

namespace engine {
namespace {

using testing::VecNear;

TEST(Bounds, ContainsIntersectsAndEncapsulates) {
  // Size is the full extent, so this box runs from -1 to 1 on each axis.
  Bounds b({0, 0, 0}, {2, 2, 2});
  EXPECT_TRUE(b.Contains({1, 1, 1}));  // faces are inside
  EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
  EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching
  EXPECT_FALSE(b.Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));
  EXPECT_TRUE(VecNear(b.ClosestPoint({5, 0.5f, -3}), {1, 0.5f, -1}));
  EXPECT_TRUE(VecNear(b.ClosestPoint({0.2f, 0.3f, 0.4f}), {0.2f, 0.3f, 0.4f}));
  // The nearest face is at x = 1, so the distance is 3 and its square 9.
  EXPECT_FLOAT_EQ(b.SqrDistance({4, 0, 0}), 9.0f);

  b.Encapsulate(Vector3(3, -2, 0));
  EXPECT_TRUE(VecNear(b.min(), {-1, -2, -1}));
  EXPECT_TRUE(VecNear(b.max(), {3, 1, 1}));
  b.Encapsulate(Bounds({0, 0, 10}, {1, 1, 1}));
  EXPECT_TRUE(VecNear(b.max(), {3, 1, 10.5f}));
  // The amount is added to the full size, so each face moves out by half of it, 1 unit.
  b.Expand(2.0f);
  EXPECT_TRUE(VecNear(b.min(), {-2, -3, -2}));
}

TEST(Bounds, IntersectRay) {
  const Bounds b({0, 0, 10}, {2, 2, 2});
  struct Case {
    Ray ray;
    bool hit;
    float distance;
  };
  // The box covers z from 9 to 11. The diagonal ray from z = 5 reaches x = -1 and z = 9 together
  // after 4 units on each axis; the one from z = 0 has only got to z = 4 to 6 while x is inside.
  const Case cases[] = {
      {Ray({0, 0, 0}, Vector3::forward), true, 9.0f},
      {Ray({0, 0, 0}, Vector3::back), false, 0.0f},
      {Ray({0, 0, 10}, Vector3::right), true, 0.0f},  // origin inside
      {Ray({0, 5, 0}, Vector3::forward), false, 0.0f},  // parallel, outside the slab
      {Ray({1, 0, 0}, Vector3::forward), true, 9.0f},   // along a face
      {Ray({-5, 0, 5}, {1, 0, 1}), true, 4.0f * 1.4142135f},  // through the edge
      {Ray({-5, 0, 0}, {1, 0, 1}), false, 0.0f},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a miss must really write 0.
    float distance = -1.0f;
    EXPECT_EQ(b.IntersectRay(c.ray, distance), c.hit) << c.ray.ToString();
    EXPECT_NEAR(distance, c.distance, 1e-4f) << c.ray.ToString();
    EXPECT_EQ(b.IntersectRay(c.ray), c.hit);
  }
}

}  // namespace
}  // namespace engine
