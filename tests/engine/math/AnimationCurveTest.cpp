/*
 * Evaluates curves built from keyframes and edits their key lists, comparing the results with
 * values worked out by hand. Evaluation first brings the time into the key range by the wrap mode
 * of the side it falls on, then interpolates between the two neighbouring keys. This depends on
 * the keys being sorted with no two at the same time, which the editing cases check through the
 * returned indices.
 */
#include "engine/math/AnimationCurve.h"

#include <gtest/gtest.h>

#include "engine/math/Mathf.h"

namespace engine {
namespace {

// Ease at 0.25 follows 3u^2 - 2u^3 = 0.1875 - 0.03125 = 0.15625. Tangents are slopes per unit of
// time, so they are scaled by the segment length: custom at time 1 has u = 0.5, giving 0.5 from
// the values plus 0.125 x 2 x 1 from the tangent, 0.75 in all.
TEST(AnimationCurve, HermiteSegmentsMatchKnownValues) {
  const AnimationCurve linear = AnimationCurve::Linear(0, 0, 1, 10);
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // Slope 1 leaving (0, 0), flat into (2, 1).
  const AnimationCurve custom({Keyframe(0, 0, 0, 1), Keyframe(2, 1, 0, 0)});
  struct Case {
    const AnimationCurve* curve;
    float time;
    float value;
  };
  const Case cases[] = {{&linear, 0.25f, 2.5f}, {&linear, 1.0f, 10.0f},  {&ease, 0.5f, 0.5f},
                        {&ease, 0.25f, 0.15625f}, {&ease, 0.75f, 0.84375f}, {&custom, 1.0f, 0.75f},
                        {&custom, 0.0f, 0.0f},   {&custom, 2.0f, 1.0f}};
  for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.time), c.value, 1e-5f) << c.time;
}

// An infinite tangent cannot go through the Hermite formula, so the segment holds its left value
// up to, but not including, the next key's time.
TEST(AnimationCurve, InfiniteTangentMakesAStep) {
  const AnimationCurve step({Keyframe(0, 1, 0, Mathf::Infinity), Keyframe(1, 5, 0, 0)});
  EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, WrapModesOutsideTheKeys) {
  // Between the keys the value is time - 1 over a span of 2, which makes the wrapped times easy to
  // check.
  AnimationCurve c = AnimationCurve::Linear(1, 0, 3, 2);
  struct Case {
    WrapMode mode;
    float before, atBefore;  // pre-wrap at 'before'
    float after, atAfter;    // post-wrap at 'after'
  };
  // Loop takes 3.5 to 1.5, value 0.5, and -2 to 2, value 1. PingPong mirrors instead: 3.5 folds
  // back to 2.5, value 1.5, and 0.5 folds to 1.5, value 0.5.
  const Case cases[] = {{WrapMode::Clamp, 0.5f, 0.0f, 5.0f, 2.0f},
                        {WrapMode::ClampForever, -9.0f, 0.0f, 9.0f, 2.0f},
                        {WrapMode::Default, 0.5f, 0.0f, 5.0f, 2.0f},
                        {WrapMode::Loop, 0.5f, 1.5f, 3.5f, 0.5f},
                        {WrapMode::Loop, -2.0f, 1.0f, 8.0f, 1.0f},
                        {WrapMode::PingPong, 0.5f, 0.5f, 3.5f, 1.5f},
                        {WrapMode::PingPong, -2.0f, 1.0f, 6.0f, 1.0f}};
  for (const Case& k : cases) {
    c.preWrapMode = k.mode;
    c.postWrapMode = k.mode;
    EXPECT_NEAR(c.Evaluate(k.before), k.atBefore, 1e-5f) << static_cast<int>(k.mode);
    EXPECT_NEAR(c.Evaluate(k.after), k.atAfter, 1e-5f) << static_cast<int>(k.mode);
  }
  // Each side follows its own mode.
  c.preWrapMode = WrapMode::Clamp;
  c.postWrapMode = WrapMode::Loop;
  // Loop on this side would give 1 here, so the 0 shows that the pre-wrap mode was used.
  EXPECT_NEAR(c.Evaluate(0.0f), 0.0f, 1e-5f);
  EXPECT_NEAR(c.Evaluate(4.0f), 1.0f, 1e-5f);
}

TEST(AnimationCurve, FewKeysAndConstant) {
  // No keys gives 0, and a single key gives its value at any time.
  EXPECT_EQ(AnimationCurve().Evaluate(3.0f), 0.0f);
  EXPECT_EQ(AnimationCurve({Keyframe(2, 7)}).Evaluate(-100.0f), 7.0f);
  // Equal start and end times would make a segment of zero length, so only one key is kept.
  EXPECT_EQ(AnimationCurve::Linear(1, 4, 1, 9).length(), 1);
  const AnimationCurve flat = AnimationCurve::Constant(0, 2, 3.5f);
  for (float t : {-1.0f, 0.0f, 0.7f, 2.0f, 9.0f}) EXPECT_EQ(flat.Evaluate(t), 3.5f) << t;
}

TEST(AnimationCurve, KeysStaySortedAndUnique) {
  AnimationCurve c({Keyframe(2, 20), Keyframe(0, 0), Keyframe(1, 10), Keyframe(1, 99)});
  ASSERT_EQ(c.length(), 3);
  EXPECT_EQ(c[1].value, 10.0f);  // first of the duplicate times kept
  // AddKey returns the index where the key landed, here between times 1 and 2, or -1 when that
  // time is already taken.
  EXPECT_EQ(c.AddKey(Keyframe(1.5f, 15)), 2);
  EXPECT_EQ(c.AddKey(Keyframe(-1, -10)), 0);
  EXPECT_EQ(c.AddKey(Keyframe(1, 0)), -1);
  ASSERT_EQ(c.length(), 5);
  for (int i = 1; i < c.length(); ++i) EXPECT_LT(c[i - 1].time, c[i].time);
  // Moving the first key to time 5 puts it last, so its index changes from 0 to 4. Callers must go
  // on with the returned index.
  EXPECT_EQ(c.MoveKey(0, Keyframe(5, 50)), 4);
  // A move onto an occupied time is refused and the key stays where it was; the final length of 4
  // depends on it.
  EXPECT_EQ(c.MoveKey(0, Keyframe(1, 0)), -1);
  // An index out of range is ignored.
  c.RemoveKey(99);
  c.RemoveKey(0);
  EXPECT_EQ(c.length(), 4);
  EXPECT_EQ(c[0].time, 1.0f);
}

TEST(AnimationCurve, SmoothTangentsAverageTheNeighbours) {
  AnimationCurve c({Keyframe(0, 0), Keyframe(1, 1), Keyframe(3, 5)});
  // The slopes on either side are 1 and (5 - 1) / (3 - 1) = 2, so weight 0 gives 1.5. Weight -1
  // uses the left slope alone.
  c.SmoothTangents(1, 0.0f);
  EXPECT_FLOAT_EQ(c[1].inTangent, 1.5f);
  EXPECT_FLOAT_EQ(c[1].outTangent, 1.5f);
  c.SmoothTangents(1, -1.0f);
  EXPECT_FLOAT_EQ(c[1].outTangent, 1.0f);
  // An end key has one neighbour, so it takes the slope of that single segment.
  c.SmoothTangents(0, 0.0f);
  EXPECT_FLOAT_EQ(c[0].outTangent, 1.0f);
  // A peak gets a flat tangent.
  AnimationCurve peak;
  peak.AddKey(0, 0);
  peak.AddKey(2, 0);
  // The slopes +1 and -1 cancel out, which is why the tangent is 0.
  EXPECT_EQ(peak.AddKey(1, 1), 1);
  EXPECT_FLOAT_EQ(peak[1].outTangent, 0.0f);
  EXPECT_NEAR(peak.Evaluate(1.0f), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace engine
