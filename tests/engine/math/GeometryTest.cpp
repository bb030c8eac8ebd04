/*
 * Runs the basic shapes (ray, plane, rectangle and box) through containment, distance and hit
 * queries with small hand-checked numbers. The shapes treat their borders differently: a box
 * includes its faces, while a rectangle leaves out its far edges. Ray hits on planes and boxes
 * return a flag and write a distance, which is in world units because the ray has a unit
 * direction.
 */
#include <gtest/gtest.h>

#include "engine/math/Bounds.h"
#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "tests/engine/math/Near.h"

namespace engine {
namespace {

using testing::VecNear;

TEST(Ray, NormalisesDirection) {
  // The direction of length 10 is cut to length 1, so GetPoint(2.5) moves 2.5 units and not 25.
  const Ray r({1, 0, 0}, {0, 0, 10});
  EXPECT_TRUE(VecNear(r.direction, Vector3::forward));
  EXPECT_TRUE(VecNear(r.GetPoint(2.5f), {1, 0, 2.5f}));
}

TEST(Plane, DistancesSidesAndRaycast) {
  // The plane lies at y = 2 facing up, so the signed distance of a point is its y minus 2.
  const Plane ground(Vector3::up, Vector3(0, 2, 0));
  EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({5, 5, 5}), 3.0f);
  EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({0, 0, 0}), -2.0f);
  EXPECT_TRUE(ground.GetSide({0, 3, 0}));
  EXPECT_FALSE(ground.GetSide({0, 1, 0}));
  EXPECT_TRUE(ground.SameSide({0, 0, 0}, {9, -4, 1}));
  EXPECT_TRUE(VecNear(ground.ClosestPointOnPlane({3, 7, -1}), {3, 2, -1}));
  // The normal follows the cross product of the two edges from the first point, (0, 0, 1) x (1, 0,
  // 0) = (0, 1, 0). Swapping two points would turn it round.
  EXPECT_TRUE(VecNear(Plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0}).normal, Vector3::up));

  struct Case {
    Ray ray;
    bool hit;
    float enter;
  };
  // The slanted ray drops 8 units while moving 8 sideways, hence 8 times the root of 2. A plane
  // behind the origin counts as a miss but still reports the negative distance, -8; a parallel ray
  // reports 0.
  const Case cases[] = {{Ray({0, 10, 0}, Vector3::down), true, 8.0f},
                        {Ray({0, 10, 0}, {0, -1, 1}), true, 8.0f * 1.4142135f},
                        {Ray({0, 10, 0}, Vector3::up), false, -8.0f},
                        {Ray({0, 10, 0}, Vector3::right), false, 0.0f}};
  for (const Case& c : cases) {
    // An arbitrary start value, so a miss that leaves the output unwritten is noticed.
    float enter = 123.0f;
    EXPECT_EQ(ground.Raycast(c.ray, enter), c.hit) << c.ray.ToString();
    EXPECT_NEAR(enter, c.enter, 1e-4f) << c.ray.ToString();
  }
  // Returns a turned copy, so a point below the plane is now on its positive side.
  const Plane f = ground.flipped();
  EXPECT_TRUE(f.GetSide({0, 1, 0}));
}

TEST(Rect, ContainsIsHalfOpenAndOverlapsNeedsArea) {
  const Rect r(0, 0, 10, 5);
  EXPECT_TRUE(r.Contains(Vector2(0, 0)));
  EXPECT_TRUE(r.Contains(Vector2(9.99f, 4.99f)));
  // Leaving out the far edges means that a point on the border of two adjoining rectangles belongs
  // to just one of them.
  EXPECT_FALSE(r.Contains(Vector2(10, 2)));
  EXPECT_FALSE(r.Contains(Vector2(2, 5)));
  EXPECT_TRUE(VecNear(Vector3(r.center()), {5, 2.5f, 0}));
  EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
  EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));  // edges touching only
  // Negative sizes count only when asked.
  const Rect inverted(10, 5, -10, -5);
  EXPECT_FALSE(inverted.Contains(Vector3(5, 2, 0)));
  EXPECT_TRUE(inverted.Contains(Vector3(5, 2, 0), true));
  EXPECT_FALSE(inverted.Overlaps(Rect(2, 2, 1, 1)));
  EXPECT_TRUE(inverted.Overlaps(Rect(2, 2, 1, 1), true));
  Rect moved = r;
  // The right edge stays at 10, so moving the left one to 4 shrinks the width to 6.
  moved.SetXMin(4);
  EXPECT_EQ(moved, Rect(4, 0, 6, 5));
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
}

TEST(Bounds, ContainsIntersectsAndEncapsulates) {
  Bounds b({0, 0, 0}, {2, 2, 2});
  EXPECT_TRUE(b.Contains({1, 1, 1}));  // faces are inside
  EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
  EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching
  EXPECT_FALSE(b.Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));
  // Each coordinate is limited on its own to the range -1 to 1, so a point already inside comes
  // back unchanged.
  EXPECT_TRUE(VecNear(b.ClosestPoint({5, 0.5f, -3}), {1, 0.5f, -1}));
  EXPECT_TRUE(VecNear(b.ClosestPoint({0.2f, 0.3f, 0.4f}), {0.2f, 0.3f, 0.4f}));
  EXPECT_FLOAT_EQ(b.SqrDistance({4, 0, 0}), 9.0f);

  b.Encapsulate(Vector3(3, -2, 0));
  EXPECT_TRUE(VecNear(b.min(), {-1, -2, -1}));
  EXPECT_TRUE(VecNear(b.max(), {3, 1, 1}));
  // This box reaches half a unit from its centre, so the far z becomes 10.5.
  b.Encapsulate(Bounds({0, 0, 10}, {1, 1, 1}));
  EXPECT_TRUE(VecNear(b.max(), {3, 1, 10.5f}));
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
  // Starting inside counts as a hit at distance 0, and running along a face is a hit too, in
  // keeping with Contains.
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
    // A negative start value tells a written 0 from an untouched output.
    float distance = -1.0f;
    EXPECT_EQ(b.IntersectRay(c.ray, distance), c.hit) << c.ray.ToString();
    EXPECT_NEAR(distance, c.distance, 1e-4f) << c.ray.ToString();
    EXPECT_EQ(b.IntersectRay(c.ray), c.hit);
  }
}

}  // namespace
}  // namespace engine
