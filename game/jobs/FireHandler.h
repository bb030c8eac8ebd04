#pragma once
// FireHandler: a fire prop that the hose's water puts out. Each water particle that hits it
// takes some health away and thins its flames, glow and smoke; at no health the fire is out and
// its collider off. Nothing in the game reads whether it is out.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class ParticleSystem;
}  // namespace engine

class FireHandler : public engine::Behaviour {
  ENGINE_COMPONENT(FireHandler)

 public:
  // --- Scene data -----------------------------------------------------------------------------
  float FireHealth = 1;  // 0 (out) to Difficulty
  /// The health a reset gives.
  float Difficulty = 1;
  engine::Ref<engine::ParticleSystem> FireMain, FireGlow, FireSmoke;

  // --- Runtime state --------------------------------------------------------------------------
  /// Emission rates as set in the scene, particles/s.
  float InitialFireMainEmissionRate = 0, InitialFireGlowEmissionRate = 0, InitialFireSmokeEmissionRate = 0;
  engine::Ref<engine::Collider> SelfCollider;

  FireHandler() = default;

  bool IsFireExtinguished() const { return m_extinguished; }
  /// Burning again at full health.
  void ResetFire();
  /// Puts the fire out at once.
  void ExtinguishFire();

 protected:
  void Awake() override;
  void OnParticleCollision(engine::SceneObject* other) override;

 private:
  void ApplyRates();

  bool m_extinguished = false;
};
