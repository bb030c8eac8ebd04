#pragma once
// Bezier: quadratic and cubic Bezier points, first derivatives and chord lengths.
//
// GetLength sums the chords between `Accuracy` samples at t = i / Accuracy (i = 0 to Accuracy - 1)
// and leaves out the last stretch to t = 1: a straight 100 m lane measures 90 m at accuracy 10.
// Lane speeds and spacing divide by this length, so it stays as it is.

#include "engine/math/Vector3.h"

class Bezier {
 public:
  /// (1-t)^2 p0 + 2(1-t)t p1 + t^2 p2, t clamped to [0, 1].
  static engine::Vector3 GetPoint(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float t);
  /// 2(1-t)(p1-p0) + 2t(p2-p1); t is not clamped.
  static engine::Vector3 GetFirstDerivative(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float t);
  /// Cubic point, t clamped to [0, 1].
  static engine::Vector3 GetPoint(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                                  float t);
  /// Cubic first derivative, t clamped to [0, 1].
  static engine::Vector3 GetFirstDerivative(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                            engine::Vector3 p3, float t);
  /// Chord length (see above); an accuracy of 1 or less logs an error and gives 0.
  static float GetLength(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, int Accuracy);
  static float GetLength(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                         int Accuracy);
};
