/*
 * Keeps keys sorted by time, no two sharing a time, and interpolates between them. SetKeys, AddKey
 * and MoveKey uphold that order, which Evaluate needs for its binary search and SmoothTangents for
 * its divisions. Evaluate brings an outside time back into the key span with WrapTime, then hands
 * the two surrounding keys to Hermite. The static builders only choose keys and tangents, so their
 * curves take the same path.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// Brings time into [start, end] following the wrap mode for the side it lies on.
float WrapTime(float time, float start, float end, WrapMode mode) {
  // With keys from 0 to 2, time 5 becomes 1 under Loop, and time 3 becomes 1 under PingPong, on
  // the way back.
  const float span = end - start;
  switch (mode) {
    case WrapMode::Loop:
      return start + Mathf::Repeat(time - start, span);
    case WrapMode::PingPong:
      return start + Mathf::PingPong(time - start, span);
    default:
      return Mathf::Clamp(time, start, end);
  }
}

float Hermite(const Keyframe& k0, const Keyframe& k1, float time) {
  const float dt = k1.time - k0.time;
  if (!(dt > 0.0f)) return k0.value;
  // Tangents are slopes per unit of time while t runs from 0 to 1, so they are scaled by the
  // segment length.
  const float m0 = k0.outTangent * dt;
  const float m1 = k1.inTangent * dt;
  // An infinite tangent marks a stepped segment.
  if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;
  const float t = (time - k0.time) / dt;
  const float t2 = t * t;
  const float t3 = t2 * t;
  const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
  const float h10 = t3 - 2.0f * t2 + t;
  const float h01 = -2.0f * t3 + 3.0f * t2;
  const float h11 = t3 - t2;
  return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  // The sort must be stable: unique keeps the first of equal times, so the key given earliest
  // wins.
  std::stable_sort(keys.begin(), keys.end(), EarlierKey);
  keys.erase(std::unique(keys.begin(), keys.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
             keys.end());
  m_keys = std::move(keys);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
  const float slope = (v1 - v0) / (t1 - t0);
  // From (0, 1) to (4, 9) the slope is 2; with both inner tangents equal to it, the cubic becomes
  // a straight line.
  return AnimationCurve({Keyframe(t0, v0, 0.0f, slope), Keyframe(t1, v1, slope, 0.0f)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
  // With zero tangents only the h00 and h01 terms count: going from 0 to 1, a quarter of the way
  // gives 0.15625.
  return AnimationCurve({Keyframe(t0, v0), Keyframe(t1, v1)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({Keyframe(t0, value), Keyframe(t1, value)});
}

float AnimationCurve::Evaluate(float time) const {
  if (m_keys.empty()) return 0.0f;
  if (m_keys.size() == 1) return m_keys.front().value;
  const float start = m_keys.front().time;
  const float end = m_keys.back().time;
  // NaN would fail both range tests below, so it is settled here.
  if (std::isnan(time)) return m_keys.front().value;
  if (time < start) {
    time = WrapTime(time, start, end, preWrapMode);
  } else if (time > end) {
    time = WrapTime(time, start, end, postWrapMode);
  }
  // First key later than time; the segment is the one before it.
  auto next = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  if (next == m_keys.begin()) return m_keys.front().value;
  // A time exactly on the last key ends up here, so even Loop gives the last value there, not the
  // first.
  if (next == m_keys.end()) return m_keys.back().value;
  return Hermite(*(next - 1), *next, time);
}

int AnimationCurve::AddKey(Keyframe key) {
  auto pos = std::lower_bound(m_keys.begin(), m_keys.end(), key, EarlierKey);
  if (pos != m_keys.end() && pos->time == key.time) return -1;
  pos = m_keys.insert(pos, key);
  return static_cast<int>(pos - m_keys.begin());
}

int AnimationCurve::AddKey(float time, float value) {
  const int index = AddKey(Keyframe(time, value));
  if (index >= 0) SmoothTangents(index, 0.0f);
  return index;
}

int AnimationCurve::MoveKey(int index, Keyframe key) {
  if (index < 0 || index >= length()) return -1;
  // Checked before the erase, so a refused move leaves the curve unchanged and the AddKey below
  // finds no clash.
  for (int i = 0; i < length(); ++i) {
    if (i != index && m_keys[static_cast<size_t>(i)].time == key.time) return -1;
  }
  m_keys.erase(m_keys.begin() + index);
  return AddKey(key);
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return;
  m_keys.erase(m_keys.begin() + index);
}

void AnimationCurve::SmoothTangents(int index, float weight) {
  if (index < 0 || index >= length()) return;
  Keyframe& key = m_keys[static_cast<size_t>(index)];
  const bool hasPrev = index > 0;
  const bool hasNext = index + 1 < length();
  float slopeIn = 0.0f;
  float slopeOut = 0.0f;
  if (hasPrev) {
    const Keyframe& prev = m_keys[static_cast<size_t>(index - 1)];
    slopeIn = (key.value - prev.value) / (key.time - prev.time);
  }
  if (hasNext) {
    const Keyframe& next = m_keys[static_cast<size_t>(index + 1)];
    slopeOut = (next.value - key.value) / (next.time - key.time);
  }
  // An end key uses its one slope for both sides; a lone key gets 0.
  if (!hasPrev) slopeIn = slopeOut;
  if (!hasNext) slopeOut = slopeIn;
  const float w = Mathf::Clamp(weight, -1.0f, 1.0f);
  // Neighbour slopes 1 and 3 give 2 at weight 0, 1 at weight -1 and 3 at weight 1.
  const float slope = 0.5f * (1.0f - w) * slopeIn + 0.5f * (1.0f + w) * slopeOut;
  key.inTangent = slope;
  key.outTangent = slope;
}

}  // namespace engine
