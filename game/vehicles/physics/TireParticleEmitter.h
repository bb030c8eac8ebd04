#pragma once
// TireParticleEmitter: the dust or smoke tyres raise on one kind of surface, shared by every
// vehicle. It sits beside a particle system, which it stops at enabling: particles come only
// from EmitParticle, at the rate and with the lifetime the tyre's pressure and skid (or speed)
// call for.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/ParticleSystem.h"

namespace Tandrel {

class TireParticleEmitter : public engine::Behaviour {
  ENGINE_COMPONENT(TireParticleEmitter)

 public:
  enum class Mode { PressureAndSkid = 0, PressureAndVelocity = 1 };

  // --- Scene data -----------------------------------------------------------------------------
  Mode mode = Mode::PressureAndSkid;
  float emissionRate = 10.0f;     ///< particles per second
  float emissionShuffle = 0.0f;   ///< random jitter of the next emission, in emission periods
  float maxLifetime = 7.0f;       ///< s
  float minVelocity = 1.0f;       ///< m/s, the velocity mode's range
  float maxVelocity = 15.0f;      ///< m/s
  float tireVelocityRatio = 0.5f; ///< share of the tyre's slip velocity given to particles
  engine::Color Color1{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color Color2{0.5f, 0.5f, 0.5f, 1.0f};
  bool randomColor = false;       ///< blend randomly between the two colours

  TireParticleEmitter() = default;

  /// Emits what is due since `lastTime` (s of game time; < 0: nothing emitted yet); returns the
  /// time to pass next time, or -1 when nothing may be emitted.
  float EmitParticle(const engine::Vector3& position, const engine::Vector3& velocity,
                     const engine::Vector3& tireVelocity, float pressure, float intensity, float lastTime);

  engine::ParticleSystem* particles() const { return m_particles.get(); }

 protected:
  void OnEnable() override;

 private:
  // Runtime state
  engine::Ref<engine::ParticleSystem> m_particles;
  engine::ParticleSystem::EmitParams m_emitParams;
};

}  // namespace Tandrel
