#pragma once
// Scalar helpers in the engine's conventions: angles in degrees, 32-bit floats, rounding of
// halves to the even neighbour (Round, RoundToInt). Stateless: nothing here reads a clock, so the
// damped helpers take the frame time explicitly.

#include <cmath>
#include <initializer_list>
#include <limits>

namespace engine {

struct Mathf {
  static constexpr float PI = 3.14159265358979f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  /// Smallest positive float (a denormal), the tolerance floor of Approximately.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

  static float Abs(float f) { return std::fabs(f); }
  static int Abs(int v) { return v < 0 ? -v : v; }
  static constexpr float Min(float a, float b) { return a < b ? a : b; }
  static constexpr float Max(float a, float b) { return a > b ? a : b; }
  static constexpr int Min(int a, int b) { return a < b ? a : b; }
  static constexpr int Max(int a, int b) { return a > b ? a : b; }
  /// Smallest of the values; 0 for an empty list.
  static float Min(std::initializer_list<float> values);
  /// Largest of the values; 0 for an empty list.
  static float Max(std::initializer_list<float> values);
  static int Min(std::initializer_list<int> values);
  static int Max(std::initializer_list<int> values);
  /// 1 for f >= 0 (zero included), else -1.
  static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

  static float Sqrt(float f) { return std::sqrt(f); }
  static float Pow(float f, float p) { return std::pow(f, p); }
  static float Exp(float p) { return std::exp(p); }
  /// Natural logarithm.
  static float Log(float f) { return std::log(f); }
  static float Log(float f, float base) { return std::log(f) / std::log(base); }
  static float Log10(float f) { return std::log10(f); }
  /// Trigonometry works in radians, as the standard library does.
  static float Sin(float rad) { return std::sin(rad); }
  static float Cos(float rad) { return std::cos(rad); }
  static float Tan(float rad) { return std::tan(rad); }
  static float Asin(float f) { return std::asin(f); }
  static float Acos(float f) { return std::acos(f); }
  static float Atan(float f) { return std::atan(f); }
  static float Atan2(float y, float x) { return std::atan2(y, x); }

  static float Floor(float f) { return std::floor(f); }
  static float Ceil(float f) { return std::ceil(f); }
  /// Nearest integer value; halves go to the even neighbour (2.5 -> 2, -1.5 -> -2).
  static float Round(float f);
  static int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
  static int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }
  /// Nearest int; halves go to the even neighbour.
  static int RoundToInt(float f) { return static_cast<int>(Round(f)); }

  static constexpr float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
  }
  static constexpr int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
  }
  static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

  /// a + (b - a) * t with t limited to [0, 1].
  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  /// Where value lies between a and b, in [0, 1]; 0 when a == b.
  static float InverseLerp(float a, float b, float value);
  /// Lerp of angles (degrees) along the shorter way round.
  static float LerpAngle(float a, float b, float t);
  /// Shortest signed difference target - current in degrees, in [-180, 180].
  static float DeltaAngle(float current, float target);
  /// Steps current towards target by at most maxDelta (a negative maxDelta moves away).
  static float MoveTowards(float current, float target, float maxDelta);
  /// MoveTowards for angles in degrees, going the shorter way round.
  static float MoveTowardsAngle(float current, float target, float maxDelta);
  /// Hermite ease between from and to, t limited to [0, 1].
  static float SmoothStep(float from, float to, float t);
  /// Critically damped approach of target, reaching it in about smoothTime seconds.
  /// currentVelocity is carried by the caller between calls; maxSpeed limits the speed (units/s);
  /// deltaTime is the frame time (s). A deltaTime <= 0 leaves everything unchanged.
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                          float maxSpeed, float deltaTime);
  /// SmoothDamp for angles in degrees, going the shorter way round.
  static float SmoothDampAngle(float current, float target, float& currentVelocity,
                               float smoothTime, float maxSpeed, float deltaTime);
  /// t wrapped into [0, length).
  static float Repeat(float t, float length);
  /// t bounced back and forth in [0, length].
  static float PingPong(float t, float length);
  /// True when a and b differ by no more than a relative 1e-6 (with a tiny absolute floor).
  static bool Approximately(float a, float b);

  /// Deterministic continuous 2D gradient noise in [0, 1]; 0.5 at whole-number coordinates.
  static float PerlinNoise(float x, float y);

  static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
  /// Smallest power of two >= value (0 for value <= 0).
  static int NextPowerOfTwo(int value);
  /// Power of two nearest value (the larger one on a tie; 0 for value <= 0).
  static int ClosestPowerOfTwo(int value);
  /// sRGB transfer curve, for values in [0, 1].
  static float GammaToLinearSpace(float value);
  static float LinearToGammaSpace(float value);
};

}  // namespace engine
