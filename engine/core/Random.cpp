/*
 * Each draw advances the generator's one engine, and the sphere and circle points retry until one
 * fits, so how far a call moves the sequence varies.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {

int Rng::Range(int min, int max) {
  if (max <= min) return min;
  // Both ends are inclusive here, so Range(0, 3) draws from 0 to 2.
  std::uniform_int_distribution<long long> d(min, static_cast<long long>(max) - 1);
  return static_cast<int>(d(m_engine));
}

float Rng::value() {
  // 24 random bits over [0, 2^24] so both ends can come up.
  std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
  return static_cast<float>(d(m_engine)) / static_cast<float>(1u << 24);
}

float Rng::Range(float min, float max) { return min + (max - min) * value(); }

Vector3 Rng::insideUnitSphere() {
  for (;;) {
    Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    // Rejecting the cube's corners keeps the density even.
    if (v.sqrMagnitude() <= 1.0f) return v;
  }
}

Vector3 Rng::onUnitSphere() {
  for (;;) {
    Vector3 v = insideUnitSphere();
    float m = v.magnitude();
    // Near-zero vectors are drawn again, as their inverse length would blow up.
    if (m > 1e-4f) return v * (1.0f / m);
  }
}

Vector2 Rng::insideUnitCircle() {
  for (;;) {
    Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.x * v.x + v.y * v.y <= 1.0f) return v;
  }
}

Rng& Random::Global() {
  static Rng rng;
  return rng;
}

}  // namespace engine
