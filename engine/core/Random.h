#pragma once
// Seedable random numbers with the ranges the game uses: an integer range excludes its top,
// a float range includes it. Random is the program-wide generator (seeded by --seed); Rng is
// an independent stream for code that must not disturb it.

#include <cstdint>
#include <random>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Rng {
 public:
  explicit Rng(std::uint32_t seed = 5489u) : m_engine(seed) {}
  void Seed(std::uint32_t seed) { m_engine.seed(seed); }

  /// [min, max) for integers; min when max <= min.
  int Range(int min, int max);
  /// [min, max] for floats (either order).
  float Range(float min, float max);
  /// [0, 1].
  float value();
  Vector3 insideUnitSphere();
  Vector3 onUnitSphere();
  Vector2 insideUnitCircle();

 private:
  std::mt19937 m_engine;
};

class Random {
 public:
  static void InitState(std::uint32_t seed) { Global().Seed(seed); }
  static int Range(int min, int max) { return Global().Range(min, max); }
  static float Range(float min, float max) { return Global().Range(min, max); }
  static float value() { return Global().value(); }
  static Vector3 insideUnitSphere() { return Global().insideUnitSphere(); }
  static Vector3 onUnitSphere() { return Global().onUnitSphere(); }
  static Vector2 insideUnitCircle() { return Global().insideUnitCircle(); }
  static Rng& Global();
};

}  // namespace engine
