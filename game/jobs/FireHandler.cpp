/*
 * Ties three particle emitters to one health value. Awake records the scene's emission rates, and
 * ApplyRates sets each emitter to its recorded rate times FireHealth, so half health means half
 * the particles.
 */
#include "game/jobs/FireHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"

namespace {
// Seconds of steady hits that put out a fire of health 1.
constexpr float kSecondsPerHealth = 3;

float RateOf(const engine::Ref<engine::ParticleSystem>& ps) { return ps ? ps->emission.rateOverTime : 0.0f; }

void SetRate(const engine::Ref<engine::ParticleSystem>& ps, float rate) {
  if (ps) ps->emission.rateOverTime = rate;
}
}  // namespace

void FireHandler::Awake() {
  InitialFireMainEmissionRate = RateOf(FireMain);
  InitialFireGlowEmissionRate = RateOf(FireGlow);
  InitialFireSmokeEmissionRate = RateOf(FireSmoke);
  SelfCollider = GetComponent<engine::Collider>();
}

void FireHandler::ApplyRates() {
  SetRate(FireMain, InitialFireMainEmissionRate * FireHealth);
  SetRate(FireGlow, InitialFireGlowEmissionRate * FireHealth);
  SetRate(FireSmoke, InitialFireSmokeEmissionRate * FireHealth);
}

void FireHandler::OnParticleCollision(engine::SceneObject* /*other*/) {
  if (m_extinguished) return;
  // One call a frame puts out health 1 in 3 s, and several calls a frame go faster.
  FireHealth -= engine::Time::deltaTime() / kSecondsPerHealth;
  ApplyRates();
  if (FireHealth <= 0) ExtinguishFire();
}

void FireHandler::ExtinguishFire() {
  // The last hit can push health below 0, so it is set to 0 and the rates applied again.
  FireHealth = 0;
  ApplyRates();
  m_extinguished = true;
  if (SelfCollider) SelfCollider->SetEnabled(false);
}

void FireHandler::ResetFire() {
  FireHealth = Difficulty;
  m_extinguished = false;
  // Before Awake no collider is held and the recorded rates are still 0; applying them then would
  // stop the emitters.
  if (!SelfCollider) return;
  ApplyRates();
  SelfCollider->SetEnabled(true);
}
