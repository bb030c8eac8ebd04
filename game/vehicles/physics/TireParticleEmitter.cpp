/*
 * Turns a tyre's contact state into bursts of particles paced by elapsed time, not by the number
 * of calls. The pacing state stays with the caller, who hands back the time returned by the
 * previous call, so calls for different tyres do not disturb each other. A result of -1 restarts
 * the pacing.
 */
#include "game/vehicles/physics/TireParticleEmitter.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

using engine::Mathf;

namespace Tandrel {

void TireParticleEmitter::OnEnable() {
  m_particles = GetComponent<engine::ParticleSystem>();
  if (engine::ParticleSystem* system = m_particles.get())
    system->Stop();
  else
    engine::Log::Warning("vehicles", name() + ": no particle system beside the tyre particle emitter");
}

float TireParticleEmitter::EmitParticle(const engine::Vector3& position, const engine::Vector3& velocity,
                                        const engine::Vector3& tireVelocity, float pressure, float intensity,
                                        float lastTime) {
  engine::ParticleSystem* system = m_particles.get();
  if (!isActiveAndEnabled() || !system || !(emissionRate > 0.0f)) return -1.0f;
  const float now = engine::Time::time();
  // A first call is dated one period back, so about one particle is due at once. At a rate of 10,
  // a gap of 0.25 s gives floor(2.5) = 2 particles.
  const float t0 = lastTime < 0.0f ? now - 1.0f / emissionRate : lastTime;
  const int n = static_cast<int>(std::floor((now - t0) * emissionRate));
  // Returning t0 unchanged lets short frames add up until a whole particle is due.
  if (n < 1) return t0;

  float life;
  if (mode == Mode::PressureAndSkid) {
    life = maxLifetime * pressure * intensity;
  } else {
    const float range = maxVelocity - minVelocity;
    const float ratio =
        range != 0.0f ? Mathf::Clamp01((velocity.magnitude() + tireVelocity.magnitude() - minVelocity) / range) : 0.0f;
    life = maxLifetime * pressure * ratio;
  }
  if (!(life > 0.0f)) return -1.0f;

  m_emitParams.SetPosition(position);
  m_emitParams.SetVelocity(velocity * 0.9f + tireVelocity * tireVelocityRatio);
  m_emitParams.SetAngularVelocity(0.0f);
  for (int k = 0; k < n; ++k) {
    const float a = engine::Random::Range(0.6f, 1.4f);
    const float b = engine::Random::Range(0.8f, 1.4f);
    m_emitParams.SetRotation(engine::Random::Range(0.0f, 360.0f));
    engine::Color color = Color1;
    if (randomColor) color = Color1 + (Color2 - Color1) * engine::Random::value();
    m_emitParams.SetStartLifetime(life * a);
    // Size follows the share of the maximum lifetime: with a maximum of 7, life 3.5 and a = b = 1
    // give 0.5.
    m_emitParams.SetStartSize(maxLifetime > 0.0f ? life * a / maxLifetime * b : 0.0f);
    m_emitParams.SetStartColor(engine::Color32(color));
    m_emitParams.SetRandomSeed(static_cast<std::uint32_t>(engine::Random::Range(0, 20000)));
    system->Emit(m_emitParams, 1);
  }
  return now + engine::Random::Range(-emissionShuffle, emissionShuffle) / emissionRate;
}

}  // namespace Tandrel
