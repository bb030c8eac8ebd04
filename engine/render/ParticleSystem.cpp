/*
 * Emits, moves, collides and retires particles on the CPU. Step drives it all: it carries
 * particles along with the object if needed, ages and moves them, resolves collisions, and then
 * works out how many new ones are due. Positions and velocities are kept in world space in both
 * simulation spaces; Local differs by having Step apply the object's own motion to them.
 * Collisions found in a Step are kept in m_events, from which GetCollisionEvents and
 * SendCollisionMessages read. Play, Stop and Pause only set flags and timers that the next Step
 * acts on, apart from the optional clearing in Stop.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {
constexpr float kSurfaceOffset = 0.001f;  // m: a bounced particle sits this far off the surface
}

// Copies the settings only. Particles, events, timers and play state start fresh, so a copy of a
// running system begins stopped and empty.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Behaviour(other),
      main(other.main),
      emission(other.emission),
      shape(other.shape),
      collision(other.collision),
      limitVelocityOverLifetime(other.limitVelocityOverLifetime),
      colorOverLifetime(other.colorOverLifetime),
      sizeOverLifetime(other.sizeOverLifetime),
      material(other.material) {}

void ParticleSystem::OnEnable() {
  RenderWorld::Of(runtime()).Register(this);
  // Forgets the old pose, so that a move made while disabled does not shift particles by the whole
  // distance.
  m_hasLastPose = false;
  if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
  if (auto* world = RenderWorld::Current()) world->Unregister(this);
}

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
  if (!withChildren) return {this};
  return sceneObject()->GetComponentsInChildren<ParticleSystem>(true);
}

// ---------------------------------------------------------------------------------------------
// Control

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* ps : Targets(withChildren)) {
    // A paused system resumes with its time and owed particles intact. One already playing is left
    // alone, so repeated calls do not restart it.
    if (ps->m_paused) {
      ps->m_paused = false;
      continue;
    }
    if (ps->m_playing) continue;
    ps->m_playing = true;
    ps->m_emitting = true;
    ps->m_time = 0;
    ps->m_delay = std::max(ps->main.startDelay, 0.0f);
    ps->m_emitAccumulator = 0;
    // Movement before the start must not count towards rateOverDistance.
    ps->m_lastPosition = ps->transform()->position();
  }
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  for (ParticleSystem* ps : Targets(withChildren)) {
    // Without clearing, live particles still run out their lives, since Step moves them whether or
    // not the system is playing.
    ps->m_playing = false;
    ps->m_emitting = false;
    ps->m_paused = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps->m_particles.clear();
  }
}

// A stopped system with particles left can be frozen too. An idle, empty one is not marked,
// because the next Play would then only lift the pause and not start it.
void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* ps : Targets(withChildren))
    if (ps->m_playing || !ps->m_particles.empty()) ps->m_paused = true;
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* ps : Targets(withChildren)) {
    ps->m_particles.clear();
    ps->m_events.clear();
  }
}

// ---------------------------------------------------------------------------------------------
// Emission

Vector3 ParticleSystem::EmitPosition(Vector3& direction) {
  const Transform* t = transform();
  if (!shape.enabled) {
    direction = t->forward();
    return t->position();
  }
  // The same random point sets both the offset and the lean, so particles from the rim tilt
  // outwards the most and one from the centre goes straight ahead. An angle of 0 makes them all
  // parallel.
  Vector2 u = m_rng.insideUnitCircle();
  float spread = std::sin(std::clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad);
  Vector3 localDir = Vector3(u.x * spread, u.y * spread, 1).normalized();
  Vector3 local(u.x * std::max(shape.radius, 0.0f), u.y * std::max(shape.radius, 0.0f), 0);
  direction = t->rotation() * localDir;
  return t->position() + t->rotation() * local;
}

void ParticleSystem::EmitOne(const EmitParams* params) {
  // Checked here as well as in Emit, so the limit holds for each particle added; a negative
  // maximum counts as 0.
  if (particleCount() >= std::max(main.maxParticles, 0)) return;
  const Transform* t = transform();
  const bool local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
  Particle p;
  Vector3 direction;
  if (params && params->hasPosition) {
    // Given positions and velocities are in the object's space in Local mode and are converted
    // once, here. The object's scale is left out, as it is in FollowTransform.
    p.position = local ? t->position() + t->rotation() * params->position : params->position;
    direction = t->forward();
  } else {
    p.position = EmitPosition(direction);
  }
  if (params && params->hasVelocity)
    p.velocity = local ? t->rotation() * params->velocity : params->velocity;
  else
    p.velocity = direction * main.startSpeed;
  p.startLifetime = params && params->hasStartLifetime ? params->startLifetime : main.startLifetime;
  p.remainingLifetime = p.startLifetime;
  p.startSize = params && params->hasStartSize ? params->startSize : main.startSize;
  p.startColor = params && params->hasStartColor ? params->startColor : Color32(main.startColor);
  p.rotation = params && params->hasRotation ? params->rotation : 0.0f;
  p.angularVelocity = params && params->hasAngularVelocity ? params->angularVelocity : 0.0f;
  p.randomSeed = params && params->hasRandomSeed ? params->randomSeed
                                                 : static_cast<std::uint32_t>(m_rng.Range(0, 1 << 30));
  // A particle born dead is not kept.
  if (!(p.remainingLifetime > 0)) return;
  m_particles.push_back(p);
}

void ParticleSystem::Emit(int count) {
  // Cuts the request to the room left: with a maximum of 100 and 95 alive, asking for 10 emits 5.
  // A count of zero or less emits nothing.
  count = std::min(count, std::max(main.maxParticles, 0) - particleCount());
  for (int i = 0; i < count; ++i) EmitOne(nullptr);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
  count = std::min(count, std::max(main.maxParticles, 0) - particleCount());
  for (int i = 0; i < count; ++i) EmitOne(&params);
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
  out = m_particles;
  return particleCount();
}

void ParticleSystem::SetParticles(const std::vector<Particle>& in) {
  // Entries beyond maxParticles are dropped from the end.
  m_particles.assign(in.begin(),
                     in.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(in.size()),
                                                           std::max(main.maxParticles, 0)));
}

int ParticleSystem::GetCollisionEvents(SceneObject* other, std::vector<ParticleCollisionEvent>& out) const {
  // Whatever `out` held is replaced, and a null `other` selects every event.
  out.clear();
  for (const auto& e : m_events)
    if (!other || e.otherObject == other) out.push_back(e);
  return static_cast<int>(out.size());
}

// ---------------------------------------------------------------------------------------------
// Simulation

void ParticleSystem::FollowTransform() {
  const Transform* t = transform();
  Matrix4x4 now = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one);
  if (m_hasLastPose && main.simulationSpace == ParticleSystemSimulationSpace::Local) {
    // Undoes the last pose and applies the new one: if the object went from x = 2 to x = 5 without
    // turning, a particle at x = 3 goes to x = 6. Velocities are turned but not shifted.
    Matrix4x4 delta = now * m_lastMatrix.inverse();
    for (Particle& p : m_particles) {
      p.position = delta.MultiplyPoint3x4(p.position);
      p.velocity = delta.MultiplyVector(p.velocity);
    }
  }
  // Recorded in World mode too, so switching to Local later starts from a recent pose.
  m_lastMatrix = now;
  m_hasLastPose = true;
}

void ParticleSystem::Collide(Particle& p, Vector3 from, float dt) {
  float best = 2;  // fraction of the step's path; above 1 means no hit
  ParticleCollisionEvent hit;
  const Vector3 to = p.position;
  if (collision.type == ParticleSystemCollisionType::Planes) {
    for (const auto& plane : collision.planes) {
      if (!plane) continue;
      Vector3 n = plane->up(), origin = plane->position();
      float d0 = Vector3::Dot(from - origin, n), d1 = Vector3::Dot(to - origin, n);
      if (d0 < 0 || d1 >= 0) continue;  // only crossings from the front
      // The path is split by the distances to the plane: d0 = 0.3 and d1 = -0.1 give 0.75. The
      // test above leaves d0 at least 0 and d1 below 0, so the divisor is positive.
      float s = d0 / (d0 - d1);
      // With several planes crossed in one step, the earliest crossing wins.
      if (s < best) {
        best = s;
        hit.intersection = from + (to - from) * s;
        hit.normal = n;
        hit.otherObject = plane->sceneObject();
        hit.collider = nullptr;
      }
    }
  } else if (auto* world = RenderWorld::Current(); world && world->particleWorldQuery) {
    ParticleWorldHit w;
    if (world->particleWorldQuery(from, to, collision.collidesWith, w)) {
      float length = (to - from).magnitude();
      // A hit on a path of no length counts as being at its start, which avoids dividing by zero.
      best = length > 0 ? (w.point - from).magnitude() / length : 0;
      hit.intersection = w.point;
      hit.normal = w.normal.normalized();
      hit.otherObject = w.object;
      hit.collider = w.collider;
    }
  }
  if (best > 1) return;
  // The event reports the velocity on impact, so it is stored before the bounce changes it.
  hit.velocity = p.velocity;
  // Only the part along the normal is reversed. Velocity (3, -4, 0) on a floor facing up, with
  // bounce 0.5 and no dampening, becomes (3, 2, 0).
  Vector3 vn = hit.normal * Vector3::Dot(p.velocity, hit.normal);
  Vector3 vt = p.velocity - vn;
  const float keep = 1 - Mathf::Clamp01(collision.dampen);
  p.velocity = (vt - vn * std::max(collision.bounce, 0.0f)) * keep;
  // The rest of the step is spent moving away from the surface.
  p.position = hit.intersection + hit.normal * kSurfaceOffset + p.velocity * (dt * (1 - best));
  // The loss is a share of the starting lifetime, not of what remains, and may take the particle
  // below zero; Step removes it after its loop.
  p.remainingLifetime -= p.startLifetime * Mathf::Clamp01(collision.lifetimeLoss);
  m_events.push_back(hit);
}

namespace {
// How far through its life a particle is, 0 at birth to 1 at its end.
float Age(const Particle& p) {
  // A particle without a starting lifetime counts as being at its end.
  return p.startLifetime > 0 ? Mathf::Clamp01(1 - p.remainingLifetime / p.startLifetime) : 1.0f;
}
}  // namespace

Color32 ParticleSystem::GetCurrentColor(const Particle& p) const {
  Color32 c = p.startColor;
  if (colorOverLifetime.enabled) {
    // The start colour's own alpha is scaled: 200 with an end alpha of 0 is 100 halfway through
    // life.
    const float a = Mathf::Lerp(1.0f, Mathf::Clamp01(colorOverLifetime.endAlpha), Age(p));
    c.a = static_cast<std::uint8_t>(std::lround(c.a * a));
  }
  return c;
}

float ParticleSystem::GetCurrentSize(const Particle& p) const {
  if (!sizeOverLifetime.enabled) return p.startSize;
  return p.startSize * Mathf::Lerp(1.0f, std::max(0.0f, sizeOverLifetime.endSize), Age(p));
}

void ParticleSystem::Step(float dt, Vector3 gravity) {
  if (m_paused) return;
  m_events.clear();
  dt *= std::max(main.simulationSpeed, 0.0f);
  // Runs before the time check, so Local particles stay with the object even at a simulation speed
  // of 0.
  FollowTransform();
  // Written this way round so that a NaN step is turned away too.
  if (!(dt > 0)) return;

  // Age and move what is alive.
  const Vector3 pull = gravity * main.gravityModifier * dt;
  // A drag of 2 over 0.1 s keeps 0.8 of the velocity. The floor of 0 makes a large step stop the
  // particle instead of reversing it.
  const float keep = limitVelocityOverLifetime.enabled ? std::max(0.0f, 1 - limitVelocityOverLifetime.drag * dt) : 1.0f;
  for (size_t i = 0; i < m_particles.size();) {
    Particle& p = m_particles[i];
    p.remainingLifetime -= dt;
    if (p.remainingLifetime <= 0) {
      // The last particle fills the gap, so removal is cheap but order is not kept. i stays put
      // because the particle moved in has not been stepped yet.
      m_particles[i] = m_particles.back();
      m_particles.pop_back();
      continue;
    }
    p.velocity = (p.velocity + pull) * keep;
    Vector3 from = p.position;
    p.position += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
    if (collision.enabled) Collide(p, from, dt);
    ++i;
  }
  // Takes out particles whose remaining life was used up by a collision.
  std::erase_if(m_particles, [](const Particle& p) { return p.remainingLifetime <= 0; });

  // Emission.
  const Vector3 position = transform()->position();
  const float moved = (position - m_lastPosition).magnitude();
  // Updated before the early returns below, so distance covered while stopped or delayed is not
  // owed later.
  m_lastPosition = position;
  if (!m_playing) return;
  if (m_delay > 0) {
    m_delay -= dt;
    if (m_delay > 0) return;
    // Time past the end of the delay is still used: 0.05 s of delay left in a 0.2 s step leaves
    // 0.15 s.
    dt = -m_delay;
    m_delay = 0;
  }
  if (m_emitting) {
    float emitTime = dt;
    // A single run emits only up to its duration: at 4.9 s of 5, a 0.2 s step counts as 0.1 s.
    if (!main.loop) emitTime = std::clamp(main.duration - m_time, 0.0f, dt);
    if (emission.enabled) {
      // Fractions carry over between steps. At 10 per second and 0.016 s steps, 0.16 is owed each
      // time, so the seventh step reaches 1.12, emits one and keeps 0.12.
      m_emitAccumulator += static_cast<double>(std::max(emission.rateOverTime, 0.0f)) * emitTime +
                           static_cast<double>(std::max(emission.rateOverDistance, 0.0f)) * moved;
      // More than the system can hold is never owed.
      m_emitAccumulator = std::min(m_emitAccumulator, static_cast<double>(std::max(main.maxParticles, 0)) + 1);
      // The small allowance keeps a whole count from falling a rounding error short.
      int n = static_cast<int>(std::floor(m_emitAccumulator + 1e-6));
      m_emitAccumulator -= n;
      Emit(n);
    }
    m_time += dt;
    // A looping system keeps the overshoot, so its cycle does not drift. A duration of 0 or less
    // never ends emission here.
    if (main.duration > 0 && m_time >= main.duration) {
      if (main.loop)
        m_time = std::fmod(m_time, main.duration);
      else
        m_emitting = false;
    }
  }
  // Ends the run once the last particle is gone, which lets a later Play start it anew.
  if (!m_emitting && m_particles.empty()) m_playing = false;
}

void ParticleSystem::SendCollisionMessages() {
  if (!collision.sendCollisionMessages || m_events.empty()) return;
  // Each object hit is told once, however many particles struck it. The list is complete before
  // the first callback, so a callback that changes m_events cannot disturb the loop.
  std::vector<Ref<SceneObject>> others;
  for (const auto& e : m_events)
    if (e.otherObject && std::find(others.begin(), others.end(), e.otherObject) == others.end())
      others.emplace_back(e.otherObject);
  Ref<SceneObject> self(sceneObject());
  for (const auto& other : others) {
    // Callbacks may destroy either side: check both before each delivery.
    if (!self || !other) continue;
    // The components are listed before delivery because a callback may add or remove some; the
    // weak references then show which are still alive.
    std::vector<Ref<Behaviour>> receivers;
    for (Behaviour* b : self->GetComponents<Behaviour>()) receivers.emplace_back(b);
    for (const auto& b : receivers)
      if (b && other && b->isActiveAndEnabled()) b->OnParticleCollision(other.get());
    if (!self || !other) continue;
    receivers.clear();
    for (Behaviour* b : other->GetComponents<Behaviour>()) receivers.emplace_back(b);
    for (const auto& b : receivers)
      if (b && self && b->isActiveAndEnabled()) b->OnParticleCollision(self.get());
  }
}

}  // namespace engine
