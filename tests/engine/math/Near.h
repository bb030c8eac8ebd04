#pragma once
// Tolerant comparisons for the maths tests, printing both sides on failure.

#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine::testing {

inline ::testing::AssertionResult VecNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
  if ((a - b).magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.ToString() << " vs " << b.ToString();
}

// Same rotation, whichever sign the quaternions carry.
inline ::testing::AssertionResult RotNear(Quaternion a, Quaternion b, float tolDeg = 0.01f) {
  const float angle = Quaternion::Angle(a, b);
  if (angle <= tolDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.ToString() << " vs " << b.ToString() << " ("
                                       << angle << " deg apart)";
}

}  // namespace engine::testing
