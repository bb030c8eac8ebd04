/*
 * Checks scalar helpers against exact or hand-worked values, with most weight on ties, zeros,
 * wrapped angles and limits. The damping cases run frame by frame, feeding each result and the
 * velocity into the next call, since that pair is the whole state of the motion. The noise case
 * samples a wide range instead of comparing with fixed outputs.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(Mathf, RoundingHalvesGoToEven) {
  struct Case {
    float in;
    int out;
  };
  // A tie goes to the even neighbour, so 0.5 and 2.5 go down while 1.5 and 3.5 go up. The last row
  // is a tie too, as a float can still hold the half at one million.
  const Case cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},     {3.5f, 4},    {-0.5f, 0},
                        {-1.5f, -2}, {-2.5f, -2}, {2.4999f, 2},  {2.5001f, 3}, {-2.5001f, -3},
                        {0.0f, 0},   {7.0f, 7},   {1e6f + 0.5f, 1000000}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
    EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
  }
  // Equality cannot tell -0 from 0, so the sign bit is read directly.
  EXPECT_FALSE(std::signbit(Mathf::Round(-0.4f)));
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
  EXPECT_EQ(Mathf::CeilToInt(1.01f), 2);
}

TEST(Mathf, SignTreatsZeroAsPositive) {
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
}

TEST(Mathf, ClampLerpAndInverseLerp) {
  EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
  EXPECT_EQ(Mathf::Clamp(-3, 0, 5), 0);
  EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 2.0f), 20.0f);
  // Only the unclamped form runs past the end: 10 + 10 x 2 = 30.
  EXPECT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 12.5f), 0.25f);
  EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
  // Equal ends leave a range of zero to divide by, and the answer is defined as 0.
  EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
}

TEST(Mathf, AnglesWrapTheShortWay) {
  struct Case {
    float a, b, delta;
  };
  // Results lie above -180 and up to 180 inclusive, so a half turn is +180 in either direction: 90
  // to -90 gives 180, not -180.
  const Case cases[] = {{10, 30, 20},   {350, 10, 20},   {10, 350, -20}, {0, 180, 180},
                        {0, 540, 180}, {-720, 90, 90}, {90, -90, 180}, {0, 181, -179}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.delta, 1e-4f) << c.a << " -> " << c.b;
  }
  // The result is the start plus part of the short way, 350 + 20 x 0.5, and is not wrapped back to
  // 0.
  EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
  EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
  // The step is larger than the 20 degree gap, so the target comes back as it was passed in, 10
  // and not 370.
  EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f, 1e-4f);
}

TEST(Mathf, MoveTowardsStopsAtTarget) {
  EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 30.0f), 10.0f);
  // The step is given as a positive size, and its direction comes from the target.
  EXPECT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
}

TEST(Mathf, RepeatAndPingPong) {
  EXPECT_NEAR(Mathf::Repeat(7.0f, 3.0f), 1.0f, 1e-5f);
  // The result stays within the length for negative input, where fmod would give -1.
  EXPECT_NEAR(Mathf::Repeat(-1.0f, 3.0f), 2.0f, 1e-5f);
  // PingPong has a period of twice the length, 6 here: 4 folds back to 6 - 4 = 2, 7 wraps to 1,
  // and -1 wraps to 5 and folds to 1.
  EXPECT_NEAR(Mathf::PingPong(4.0f, 3.0f), 2.0f, 1e-5f);
  EXPECT_NEAR(Mathf::PingPong(7.0f, 3.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(Mathf::PingPong(-1.0f, 3.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f, 1e-5f);
  // 3 x 0.0625 - 2 x 0.015625 = 0.15625, times the range of 10.
  EXPECT_NEAR(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f, 1e-5f);
}

TEST(Mathf, SmoothDampConvergesWithoutOvershoot) {
  const float dt = 1.0f / 60.0f;
  for (const float smoothTime : {0.05f, 0.3f, 1.0f}) {
    float current = 0.0f;
    // SmoothDamp updates this by reference, so it has to outlive the loop body; resetting it each
    // frame would restart the motion.
    float velocity = 0.0f;
    float previous = current;
    // Ten seconds is ten times the longest smoothing time, enough to settle within the tolerance.
    for (int frame = 0; frame < 60 * 10; ++frame) {
      current = Mathf::SmoothDamp(current, 10.0f, velocity, smoothTime, Mathf::Infinity, dt);
      ASSERT_LE(current, 10.0f) << "overshoot at frame " << frame;
      ASSERT_GE(current, previous) << "went backwards at frame " << frame;
      previous = current;
    }
    EXPECT_NEAR(current, 10.0f, 1e-3f) << smoothTime;
  }
}

TEST(Mathf, SmoothDampRespectsMaxSpeedAndZeroFrames) {
  const float dt = 0.02f;
  float current = 0.0f;
  float velocity = 0.0f;
  for (int frame = 0; frame < 50; ++frame) {
    const float before = current;
    current = Mathf::SmoothDamp(current, 1000.0f, velocity, 0.5f, 2.0f, dt);
    // The target is far too distant to be reached in one second, so the speed limit governs the
    // motion; the 1% allows for rounding.
    ASSERT_LE((current - before) / dt, 2.0f * 1.01f) << frame;
  }
  // A paused frame moves nothing and keeps the velocity for the next one.
  const float held = velocity;
  EXPECT_EQ(Mathf::SmoothDamp(current, 1000.0f, velocity, 0.5f, 2.0f, 0.0f), current);
  EXPECT_EQ(velocity, held);
}

TEST(Mathf, PerlinNoiseIsDeterministicAndBounded) {
  // At whole-number coordinates the gradient terms vanish, which leaves the midpoint 0.5.
  EXPECT_NEAR(Mathf::PerlinNoise(3.0f, -7.0f), 0.5f, 1e-6f);
  float lo = 1.0f;
  float hi = 0.0f;
  for (int i = 0; i < 4000; ++i) {
    // x runs from -300 to about 392, so negative coordinates are covered as well.
    const float x = static_cast<float>(i) * 0.173f - 300.0f;
    const float y = static_cast<float>(i % 97) * 0.311f;
    const float n = Mathf::PerlinNoise(x, y);
    ASSERT_EQ(n, Mathf::PerlinNoise(x, y));
    ASSERT_GE(n, 0.0f);
    ASSERT_LE(n, 1.0f);
    lo = Mathf::Min(lo, n);
    hi = Mathf::Max(hi, n);
  }
  // A constant 0.5 would pass the range checks above, so the samples must also spread out.
  EXPECT_LT(lo, 0.3f);
  EXPECT_GT(hi, 0.7f);
  // Continuous: a tiny step changes little.
  EXPECT_NEAR(Mathf::PerlinNoise(1.2345f, 6.789f), Mathf::PerlinNoise(1.2346f, 6.789f), 1e-3f);
}

TEST(Mathf, Approximately) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  // The tolerance grows with the size of the numbers: 0.5 at one million is a relative difference
  // of 5e-7.
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
}

}  // namespace
}  // namespace engine
