/*
 * Fixes the edge rules of rectangles: the minimum edges are inside and the maximum edges outside,
 * so rectangles laid side by side never both contain a point.
 */
#include "engine/math/Rect.h"

#include <gtest/gtest.h>

#include "tests/engine/math/Near.h"

namespace engine {
namespace {

using testing::VecNear;

TEST(Rect, ContainsIsHalfOpenAndOverlapsNeedsArea) {
  const Rect r(0, 0, 10, 5);
  EXPECT_TRUE(r.Contains(Vector2(0, 0)));
  EXPECT_TRUE(r.Contains(Vector2(9.99f, 4.99f)));
  EXPECT_FALSE(r.Contains(Vector2(10, 2)));
  EXPECT_FALSE(r.Contains(Vector2(2, 5)));
  EXPECT_TRUE(VecNear(Vector3(r.center()), {5, 2.5f, 0}));
  EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
  EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));  // edges touching only
  // Negative sizes count only when asked.
  const Rect inverted(10, 5, -10, -5);
  // The negative size spans the same 0 to 10 by 0 to 5 area, but matches only with the flag set.
  EXPECT_FALSE(inverted.Contains(Vector3(5, 2, 0)));
  EXPECT_TRUE(inverted.Contains(Vector3(5, 2, 0), true));
  EXPECT_FALSE(inverted.Overlaps(Rect(2, 2, 1, 1)));
  EXPECT_TRUE(inverted.Overlaps(Rect(2, 2, 1, 1), true));
  Rect moved = r;
  // Moving the left edge keeps the right edge at 10, so the width shrinks from 10 to 6.
  moved.SetXMin(4);
  EXPECT_EQ(moved, Rect(4, 0, 6, 5));
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
}

}  // namespace
}  // namespace engine
