/*
 * Checks the vector types: tolerant equality, normalising, angles, projections and movement
 * towards a target. Many cases feed in a zero or nearly zero vector, where a plain formula would
 * divide by zero, and expect zero back.
 */
#include <gtest/gtest.h>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "tests/engine/math/Near.h"

namespace engine {
namespace {

using testing::VecNear;

TEST(Vector3, EqualityUsesTheTolerance) {
  // A difference of 5e-6 counts as equal and 2e-5 does not, so EXPECT_EQ on vectors in these tests
  // is already a near comparison.
  EXPECT_EQ(Vector3(1, 2, 3), Vector3(1 + 5e-6f, 2, 3));
  EXPECT_NE(Vector3(1, 2, 3), Vector3(1 + 2e-5f, 2, 3));
  EXPECT_EQ(Vector2(1, 2), Vector2(1, 2 + 5e-6f));
  EXPECT_NE(Vector4(0, 0, 0, 1), Vector4(0, 0, 0, 1.001f));
}

TEST(Vector3, NormaliseAndClamp) {
  EXPECT_TRUE(VecNear(Vector3(0, 3, 4).normalized(), {0, 0.6f, 0.8f}));
  // A vector this short is treated as having no direction and becomes zero instead of being scaled
  // up to length 1.
  EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero);
  EXPECT_EQ(Vector2(0, 1e-6f).normalized(), Vector2::zero);
  EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5.0f);
  EXPECT_FLOAT_EQ(Vector3(3, 4, 0).sqrMagnitude(), 25.0f);
  EXPECT_TRUE(VecNear(Vector3::ClampMagnitude({0, 30, 40}, 5), {0, 3, 4}));
  EXPECT_TRUE(VecNear(Vector3::ClampMagnitude({0, 1, 0}, 5), {0, 1, 0}));
}

TEST(Vector3, AnglesAndProjections) {
  EXPECT_NEAR(Vector3::Angle(Vector3::forward, Vector3::right), 90.0f, 1e-4f);
  EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::right), 0.0f);
  // Turning forward to right about up is clockwise seen from above: positive.
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
  // The length of the axis must cancel out: the dot product 8 over the squared length 4 gives 2,
  // and 2 * (0, 2, 0) is (0, 4, 0).
  EXPECT_TRUE(VecNear(Vector3::Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0}));
  EXPECT_EQ(Vector3::Project({3, 4, 5}, Vector3::zero), Vector3::zero);
  EXPECT_TRUE(VecNear(Vector3::ProjectOnPlane({3, 4, 5}, Vector3::up), {3, 0, 5}));
  EXPECT_TRUE(VecNear(Vector3::Reflect({1, -1, 0}, Vector3::up), {1, 1, 0}));
  EXPECT_TRUE(VecNear(Vector3::Scale({1, 2, 3}, {2, 0.5f, -1}), {2, 1, -3}));
  EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
}

TEST(Vector3, LerpAndMoveTowards) {
  EXPECT_TRUE(VecNear(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 1.5f), {10, 0, 0}));
  EXPECT_TRUE(VecNear(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 1.5f), {15, 0, 0}));
  EXPECT_TRUE(VecNear(Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, 4), {0, 0, 4}));
  EXPECT_TRUE(VecNear(Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, 40), {0, 0, 10}));
  // Direction and length are blended separately: 45 degrees between the two, with length 2 midway
  // between 1 and 3. A straight Lerp would give (1.5, 0, 0.5).
  EXPECT_TRUE(VecNear(Vector3::Slerp(Vector3::forward, Vector3::right * 3, 0.5f),
                      Vector3(0.7071068f, 0, 0.7071068f) * 2.0f));
}

// SmoothDamp keeps its speed in the velocity argument, so the same variable must be passed on each
// call. The target is 13 from the start, sqrt(9 + 16 + 144), so a distance above 13 from the
// origin means overshoot.
TEST(Vector3, SmoothDampConverges) {
  Vector3 current(0, 0, 0);
  Vector3 velocity;
  const Vector3 target(3, -4, 12);
  for (int i = 0; i < 600; ++i) {
    current = Vector3::SmoothDamp(current, target, velocity, 0.2f, Mathf::Infinity, 1.0f / 60);
    ASSERT_LE(Vector3::Distance(Vector3::zero, current), 13.0f + 1e-4f) << "overshoot at " << i;
  }
  EXPECT_TRUE(VecNear(current, target, 1e-3f));
  Vector2 current2;
  Vector2 velocity2;
  for (int i = 0; i < 600; ++i) {
    // With the speed limited to 1, the 7.07 units to (5, 5) need at least about 7 of the 10
    // simulated seconds.
    current2 = Vector2::SmoothDamp(current2, {5, 5}, velocity2, 0.2f, 1.0f, 1.0f / 60);
  }
  EXPECT_EQ(current2, Vector2(5, 5));
}

}  // namespace
}  // namespace engine
