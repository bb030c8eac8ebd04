/*
 * Pins down the conventions and edge cases of quaternion rotation: handedness, Euler order,
 * reading angles back, look and from-to rotations, and interpolation. Results are compared by
 * their effect, through VecNear on rotated vectors and RotNear on whole rotations, because two
 * different sets of numbers can stand for one pose. Raw angles are compared only where the
 * read-back form itself is part of the contract. The tests share no state, so they can run in any
 * order.
 */
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include "tests/engine/math/Near.h"

namespace engine {
namespace {

using testing::RotNear;
using testing::VecNear;

// Positive angles turn forward to right about up, forward to down about right, and right to up
// about forward. The cross product is checked as well because it must give the same handedness:
// (0,1,0) x (0,0,1) = (1,0,0).
TEST(Quaternion, AxesFollowTheLeftHandedConvention) {
  EXPECT_TRUE(VecNear(Quaternion::AngleAxis(90, Vector3::up) * Vector3::forward, Vector3::right));
  EXPECT_TRUE(VecNear(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down));
  EXPECT_TRUE(VecNear(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up));
  EXPECT_TRUE(VecNear(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right));
}

// Trace for (30, 90, 0): the pitch takes forward to (0, -0.5, 0.866), then the yaw swings the z
// part onto x, giving (0.866, -0.5, 0).
TEST(Quaternion, EulerAppliesZThenXThenY) {
  // x first would leave forward turned to the right only; y first would pitch a sideways axis.
  EXPECT_TRUE(VecNear(Quaternion::Euler(30, 90, 0) * Vector3::forward,
                      Vector3(0.8660254f, -0.5f, 0.0f)));
  // Roll takes right to up, and pitch then takes up to forward. With pitch first, right would lie
  // on the pitch axis and stay put, and the roll would leave it pointing up.
  EXPECT_TRUE(VecNear(Quaternion::Euler(90, 0, 90) * Vector3::right, Vector3::forward));
  const Quaternion q = Quaternion::Euler(10, 20, 30);
  // The rightmost factor acts first, so z stands last in the product and y first.
  EXPECT_TRUE(RotNear(q, Quaternion::AngleAxis(20, Vector3::up) *
                             Quaternion::AngleAxis(10, Vector3::right) *
                             Quaternion::AngleAxis(30, Vector3::forward)));
}

TEST(Quaternion, EulerRoundTripsAndReadsBackInRange) {
  struct Case {
    Vector3 in;
    Vector3 out;
  };
  // Angles read back wrapped into 0 to 360, so 725 becomes 5 and -725 becomes 355. A pitch of 100
  // is outside the range x can take; the same pose is 180 - 100 = 80 with y and z each turned by
  // 180.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{45, 170, 300}, {45, 170, 300}},
      {{300, 359, 1}, {300, 359, 1}},
      {{89, 45, 12}, {89, 45, 12}},
      {{-30, -45, -10}, {330, 315, 350}},
      {{0, 360, 0}, {0, 0, 0}},
      {{0, 725, -725}, {0, 5, 355}},
      // Pitch past vertical reads back as the equivalent pose with x in range.
      {{100, 0, 0}, {80, 180, 180}},
      {{180, 0, 0}, {0, 180, 180}},
  };
  for (const Case& c : cases) {
    const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    EXPECT_TRUE(VecNear(e, c.out, 2e-3f)) << "in " << c.in.ToString();
    EXPECT_TRUE(RotNear(Quaternion::Euler(e), Quaternion::Euler(c.in))) << c.in.ToString();
  }
}

// The steps 37, 53 and 71 share no factor with their moduli, so the 500 poses spread over the
// ranges without repeating, and a failure reproduces on each run. The sweep also lands on a locked
// pose: i = 90 gives (90, -90, 270).
TEST(Quaternion, EulerReadBackCoversRandomPoses) {
  for (int i = 0; i < 500; ++i) {
    const Vector3 in(static_cast<float>((i * 37) % 720) - 360.0f,
                     static_cast<float>((i * 53) % 1080) - 540.0f,
                     static_cast<float>((i * 71) % 720) - 360.0f);
    const Quaternion q = Quaternion::Euler(in);
    const Vector3 e = q.eulerAngles();
    // The upper bound is strict. A tiny negative angle with 360 added can round to exactly 360 in
    // float, which must not be returned.
    for (int axis = 0; axis < 3; ++axis) {
      ASSERT_GE(e[axis], 0.0f) << in.ToString();
      ASSERT_LT(e[axis], 360.0f) << in.ToString();
    }
    // Pitch lies between -90 and 90, which after wrapping leaves 0 to 90 and 270 to 360.
    ASSERT_TRUE(e.x <= 90.0f + 1e-3f || e.x >= 270.0f - 1e-3f) << e.ToString();
    ASSERT_TRUE(RotNear(Quaternion::Euler(e), q, 0.05f)) << in.ToString();
  }
}

// At a pitch of 90 or -90 the y and z turns share one axis, so only their combination can be
// recovered, and it is reported as y with z at 0. Looking down they subtract: (90, 30, 40) is the
// pose (90, 350, 0). Looking up they add: (-90, 10, 250) is (270, 260, 0).
TEST(Quaternion, GimbalLockPutsTheTurnIntoY) {
  const Vector3 cases[] = {{90, 30, 40}, {90, 0, 0}, {-90, 10, 250}, {270, 200, 15}};
  for (const Vector3& in : cases) {
    const Quaternion q = Quaternion::Euler(in);
    const Vector3 e = q.eulerAngles();
    EXPECT_NEAR(e.z, 0.0f, 1e-3f) << in.ToString();
    // An input of -90 reads back as 270, so the difference has to be taken around the circle.
    EXPECT_NEAR(Mathf::DeltaAngle(e.x, in.x), 0.0f, 0.05f) << in.ToString();
    EXPECT_TRUE(RotNear(Quaternion::Euler(e), q, 0.05f)) << in.ToString() << " -> " << e.ToString();
  }
}

// Forward is matched exactly, while up is only a hint: it picks the roll and is then bent to be
// perpendicular to forward. A zero forward has no direction and gives identity.
TEST(Quaternion, LookRotationPointsForwardAndKeepsUp) {
  EXPECT_TRUE(RotNear(Quaternion::LookRotation(Vector3::forward), Quaternion::identity));
  EXPECT_TRUE(RotNear(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
  EXPECT_TRUE(RotNear(Quaternion::LookRotation(Vector3::back), Quaternion::Euler(0, 180, 0)));
  EXPECT_TRUE(RotNear(Quaternion::LookRotation(Vector3::zero), Quaternion::identity));

  struct Case {
    Vector3 forward;
    Vector3 up;
  };
  // Inputs need not have unit length. For forward (0, -3, 4) the facing is (0, -0.6, 0.8), and the
  // up hint (0, 1, 0) becomes (0, 0.8, 0.6).
  const Case cases[] = {{{1, 1, 0}, Vector3::up},     {{0, -3, 4}, Vector3::up},
                        {{1, 2, 3}, {0, 0.5f, 0.1f}}, {Vector3::forward, Vector3::right},
                        {{-2, 0, -2}, Vector3::down}, {{0.3f, -0.9f, 0.1f}, Vector3::up}};
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    const Vector3 f = c.forward.normalized();
    EXPECT_TRUE(VecNear(q * Vector3::forward, f)) << c.forward.ToString();
    const Vector3 qUp = q * Vector3::up;
    // Up lies in the plane of forward and the requested up, on the requested side.
    EXPECT_NEAR(Vector3::Dot(qUp, Vector3::Cross(f, c.up.normalized())), 0.0f, 1e-4f);
    EXPECT_GT(Vector3::Dot(qUp, c.up), 0.0f) << c.forward.ToString();
    // Normalising divides by the length, so a non-zero w that stays the same means the result
    // already had unit length.
    EXPECT_NEAR(q.normalized().w, q.w, 1e-6f);
  }
  // Up parallel to forward: still faces forward.
  EXPECT_TRUE(VecNear(Quaternion::LookRotation(Vector3::up) * Vector3::forward, Vector3::up));
  EXPECT_TRUE(VecNear(Quaternion::LookRotation(Vector3::down) * Vector3::forward, Vector3::down));
}

TEST(Quaternion, FromToRotationTurnsTheShortestWay) {
  struct Case {
    Vector3 from;
    Vector3 to;
  };
  // Covers unequal lengths, equal directions and opposite ones. Opposite vectors have a zero cross
  // product and so no unique axis; whichever axis is picked must still give a half turn that lands
  // on the target.
  const Case cases[] = {{Vector3::forward, Vector3::right}, {Vector3::up, {0, 0, 5}},
                        {{1, 1, 0}, {1, 1, 0}},             {{2, 0, 0}, {-3, 0, 0}},
                        {Vector3::up, Vector3::down},       {{1, 2, 3}, {-2, 0.5f, 1}},
                        {Vector3::forward, Vector3::back}};
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_TRUE(VecNear(q * c.from.normalized(), c.to.normalized()))
        << c.from.ToString() << " -> " << c.to.ToString();
    // No more turn than the angle between the two.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 0.01f);
  }
  // A zero vector has no direction to turn from, so nothing turns.
  EXPECT_TRUE(RotNear(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity));
}

TEST(Quaternion, AngleAxisRoundTripAndInverse) {
  float angle = 0.0f;
  Vector3 axis;
  // The axis has length 2 on purpose: it must be normalised on the way in and come back as a unit
  // vector.
  Quaternion::AngleAxis(70.0f, Vector3(0, 2, 0)).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 70.0f, 1e-3f);
  EXPECT_TRUE(VecNear(axis, Vector3::up));
  Quaternion::identity.ToAngleAxis(angle, axis);
  // Only the angle is checked, since a rotation by 0 has no particular axis.
  EXPECT_EQ(angle, 0.0f);

  const Quaternion q = Quaternion::Euler(20, 130, -40);
  EXPECT_TRUE(RotNear(q * Quaternion::Inverse(q), Quaternion::identity));
  const Vector3 v(1, 2, 3);
  EXPECT_TRUE(VecNear(Quaternion::Inverse(q) * (q * v), v));
  // q and -q are the same rotation.
  EXPECT_TRUE(Quaternion(-q.x, -q.y, -q.z, -q.w) == q);
  EXPECT_TRUE(VecNear(Quaternion(0, 0, 0, 2).normalized() * v, v));
  // All zeros cannot be divided by their length, so normalising falls back to identity.
  EXPECT_TRUE(RotNear(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity));
}

TEST(Quaternion, InterpolationAndRotateTowards) {
  const Quaternion a = Quaternion::identity;
  const Quaternion b = Quaternion::Euler(0, 90, 0);
  EXPECT_TRUE(RotNear(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
  // Slerp clamps t to 1 and stops at b, while SlerpUnclamped carries on to 2 * 90 = 180 degrees.
  EXPECT_TRUE(RotNear(Quaternion::Slerp(a, b, 2.0f), b));
  EXPECT_TRUE(RotNear(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
  // Halfway, Lerp and Slerp agree by symmetry; at other values of t they may differ.
  EXPECT_TRUE(RotNear(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
  // Shorter arc even when the target carries the opposite sign.
  const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
  // The dot product of a and negB is negative. Without a sign flip the halfway pose would be a
  // turn of -135 degrees instead of 45.
  EXPECT_TRUE(RotNear(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(RotNear(Quaternion::RotateTowards(a, b, 30.0f), Quaternion::Euler(0, 30, 0)));
  // A step larger than the 90 degrees left ends on the target and does not pass it.
  EXPECT_TRUE(RotNear(Quaternion::RotateTowards(a, b, 300.0f), b));
  EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
  // Headings 10 and 350 are 20 degrees apart across zero, not 340.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0)), 20.0f,
              1e-3f);
}

}  // namespace
}  // namespace engine
