#pragma once
// Keyframed float curve. Between two keys the value follows a cubic Hermite segment built from
// the left key's outTangent and the right key's inTangent (slopes in value per unit time); an
// infinite tangent makes the segment a step holding the left key's value. Outside the keys the
// pre- and post-wrap modes apply: clamped (the end value), Loop or PingPong.

#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;

  constexpr Keyframe() = default;
  constexpr Keyframe(float inTime, float inValue) : time(inTime), value(inValue) {}
  constexpr Keyframe(float inTime, float inValue, float in, float out)
      : time(inTime), value(inValue), inTangent(in), outTangent(out) {}
};

enum class WrapMode {
  Default,       // same as Clamp for a curve
  Once,          // the end value
  Clamp = Once,  // the end value
  Loop,          // repeats the key span
  PingPong,      // repeats the key span forwards, then backwards
  ClampForever,  // the end value
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  /// Keys in any order; they are sorted by time (keys with a time already taken are dropped).
  explicit AnimationCurve(std::vector<Keyframe> keys);
  AnimationCurve(std::initializer_list<Keyframe> keys)
      : AnimationCurve(std::vector<Keyframe>(keys)) {}

  /// Straight line from (t0, v0) to (t1, v1); a single key when t0 == t1.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// Flat-tangent ease from (t0, v0) to (t1, v1); a single key when t0 == t1.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  /// value from t0 to t1 (and beyond, clamped).
  static AnimationCurve Constant(float t0, float t1, float value);

  /// 0 with no keys, the key's value with one.
  float Evaluate(float time) const;

  /// Inserts the key in time order and returns its index; -1 (and no change) if a key already
  /// has that time.
  int AddKey(Keyframe key);
  /// Adds a key whose tangents follow its neighbours (SmoothTangents with weight 0).
  int AddKey(float time, float value);
  /// Replaces key index with key, re-sorting; returns the key's new index, or -1 when index is
  /// out of range or another key has that time.
  int MoveKey(int index, Keyframe key);
  /// Removes key index; out-of-range indices are ignored.
  void RemoveKey(int index);
  /// Sets both tangents of key index to one slope: the average of the slopes to its neighbours
  /// at weight 0, leaning to the left slope as weight goes to -1 and the right one towards 1.
  void SmoothTangents(int index, float weight);

  const std::vector<Keyframe>& keys() const { return m_keys; }
  void SetKeys(std::vector<Keyframe> keys);
  int length() const { return static_cast<int>(m_keys.size()); }
  const Keyframe& operator[](int index) const {
    assert(index >= 0 && index < length());
    return m_keys[static_cast<size_t>(index)];
  }

  WrapMode preWrapMode = WrapMode::Clamp;
  WrapMode postWrapMode = WrapMode::Clamp;

 private:
  std::vector<Keyframe> m_keys;
};

}  // namespace engine
