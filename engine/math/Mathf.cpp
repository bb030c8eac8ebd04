/*
 * Scalar maths built in layers: wrapping, clamping and comparing primitives carry the angle,
 * easing and damping functions. Angles funnel through DeltaAngle, which wraps a difference with
 * Repeat, so the angle versions reduce to the plain ones on an unwrapped target. PerlinNoise
 * hashes the four lattice corners round a point and blends their gradients. Nothing is stored
 * between calls; SmoothDamp's velocity lives with the caller, who must pass the same variable back
 * each frame.
 */
#include "engine/math/Mathf.h"

#include <cstdint>

namespace engine {

// Seeded from the first element rather than 0, so a list of positive values does not yield 0.
float Mathf::Min(std::initializer_list<float> values) {
  if (values.size() == 0) return 0.0f;
  float m = *values.begin();
  for (float v : values) m = v < m ? v : m;
  return m;
}

float Mathf::Max(std::initializer_list<float> values) {
  if (values.size() == 0) return 0.0f;
  float m = *values.begin();
  for (float v : values) m = v > m ? v : m;
  return m;
}

int Mathf::Min(std::initializer_list<int> values) {
  if (values.size() == 0) return 0;
  int m = *values.begin();
  for (int v : values) m = v < m ? v : m;
  return m;
}

int Mathf::Max(std::initializer_list<int> values) {
  if (values.size() == 0) return 0;
  int m = *values.begin();
  for (int v : values) m = v > m ? v : m;
  return m;
}

// Splits f into a floor and a fraction in [0, 1), which treats negatives alike: -1.5 gives -2 and
// 0.5, and -2 is even, so it stays.
float Mathf::Round(float f) {
  // Done by hand rather than with nearbyint so the result never depends on the FPU rounding mode.
  if (!std::isfinite(f)) return f;
  const float below = std::floor(f);
  const float frac = f - below;
  float result = below;
  if (frac > 0.5f) {
    result = below + 1.0f;
  } else if (frac == 0.5f) {
    result = std::fmod(below, 2.0f) == 0.0f ? below : below + 1.0f;
  }
  return result + 0.0f;  // turns -0 into 0
}

// Also works for a descending range: a = 10, b = 0, value = 2.5 gives -7.5 / -10 = 0.75.
float Mathf::InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

// Floor rather than fmod makes negative t wrap upwards: Repeat(-30, 360) is -30 + 360 = 330. The
// clamp absorbs rounding in the product.
float Mathf::Repeat(float t, float length) {
  if (length == 0.0f) return 0.0f;
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// One full cycle is twice length: t = 5, length = 3 wraps to 5 in a cycle of 6, then gives 3 - |5
// - 3| = 1.
float Mathf::PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

// From 350 to 10 the raw -340 wraps to 20; from 10 to 350 the raw 340 becomes -20. Exactly half a
// turn stays +180.
float Mathf::DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Mathf::LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// Returns target itself on arrival, but intermediate results are not wrapped: 350 towards 10 by 15
// gives 365.
float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

// The cubic has zero slope at both ends; t = 0.25 becomes 0.1875 - 0.03125 = 0.15625.
float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
  // A paused or zero-length frame would divide by zero below; nothing moves in it anyway.
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Polynomial fit of exp(-x), accurate over the range a frame can have.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  // The speed limit works by pulling the target closer: with maxSpeed 10 and smoothTime 0.5, a
  // target 100 away is treated as 5 away. originalTarget keeps the real one for the overshoot
  // test.
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot the real target.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    currentVelocity = 0.0f;
  }
  return output;
}

// Moves target to the equivalent angle within half a turn of current, so the result may leave [0,
// 360).
float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

// The absolute floor is needed because the comparison is strict: for two zeros the relative part
// is 0, and 0 < 0 would fail.
bool Mathf::Approximately(float a, float b) {
  return std::fabs(b - a) < Max(0.000001f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

namespace {

// Integer hash of a lattice corner; wraps on purpose for far-away coordinates.
uint32_t HashCorner(int64_t ix, int64_t iy) {
  uint32_t h = static_cast<uint32_t>(ix) * 0x8da6b343u ^ static_cast<uint32_t>(iy) * 0xd8163841u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return h;
}

// Dot of one of eight unit gradients with the offset from its corner.
float CornerGradient(uint32_t hash, float dx, float dy) {
  constexpr float d = 0.70710678f;
  static constexpr float kGrad[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                        {d, d}, {-d, d}, {d, -d}, {-d, -d}};
  const float* g = kGrad[hash & 7u];
  return g[0] * dx + g[1] * dy;
}

// First and second derivatives vanish at 0 and 1, so neighbouring noise cells join without visible
// creases.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

}  // namespace

float Mathf::PerlinNoise(float x, float y) {
  const double fx = std::floor(static_cast<double>(x));
  const double fy = std::floor(static_cast<double>(y));
  const int64_t ix = static_cast<int64_t>(fx);
  const int64_t iy = static_cast<int64_t>(fy);
  // Subtracting in double before narrowing keeps the offset inside the cell accurate.
  const float dx = static_cast<float>(x - fx);
  const float dy = static_cast<float>(y - fy);
  const float n00 = CornerGradient(HashCorner(ix, iy), dx, dy);
  const float n10 = CornerGradient(HashCorner(ix + 1, iy), dx - 1.0f, dy);
  const float n01 = CornerGradient(HashCorner(ix, iy + 1), dx, dy - 1.0f);
  const float n11 = CornerGradient(HashCorner(ix + 1, iy + 1), dx - 1.0f, dy - 1.0f);
  const float u = Fade(dx);
  const float v = Fade(dy);
  const float n = LerpUnclamped(LerpUnclamped(n00, n10, u), LerpUnclamped(n01, n11, u), v);
  // With unit gradients the 2D noise stays within +-sqrt(1/2); map that onto [0, 1].
  return Clamp01(0.5f + n * 0.70710678f);
}

int Mathf::NextPowerOfTwo(int value) {
  if (value <= 0) return 0;
  // Subtracting 1 keeps exact powers unchanged. The shifts then copy the top bit into all lower
  // ones: 17 becomes 16, then 31, and the final + 1 gives 32. The result fits an int for values up
  // to 2^30.
  uint32_t v = static_cast<uint32_t>(value) - 1u;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return static_cast<int>(v + 1u);
}

int Mathf::ClosestPowerOfTwo(int value) {
  if (value <= 0) return 0;
  const int next = NextPowerOfTwo(value);
  const int prev = next >> 1;
  // Reached for value 1, where next is 1 and has no smaller power below it.
  if (prev == 0) return next;
  // 5 lies 1 above 4 and 3 below 8, so it gives 4; 6 is 2 from both and gives 8.
  return (value - prev < next - value) ? prev : next;
}

// The straight segment near black also takes negative input, keeping it away from pow. Its end,
// 0.04045 / 12.92, is about 0.0031308, the threshold of the reverse function.
float Mathf::GammaToLinearSpace(float value) {
  if (value <= 0.04045f) return value / 12.92f;
  return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float Mathf::LinearToGammaSpace(float value) {
  if (value <= 0.0031308f) return value * 12.92f;
  return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

}  // namespace engine
