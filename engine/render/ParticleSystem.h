#pragma once
// A particle emitter and simulation. Particles live in world space; with the local simulation
// space they move along with the system's transform. Modules are plain settings:
//
//   ps->main.gravityModifier = 2;  ps->emission.rateOverTime = 30;  ps->Play();
//
// The RenderWorld steps every enabled system after LateUpdate, in game time. Collisions (with
// the collision planes, and with the world when the physics owner installed a query) raise
// OnParticleCollision on the behaviours of the system's object (with the other object) and of
// the object hit (with the system's object); GetCollisionEvents then lists that step's hits.

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"

namespace engine {

class Collider;

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };
enum class ParticleSystemCollisionType { Planes, World };

struct Particle {
  Vector3 position;              // world space
  Vector3 velocity;              // m/s
  float rotation = 0;            // degrees
  float angularVelocity = 0;     // degrees/s
  float startLifetime = 1;       // s
  float remainingLifetime = 1;   // s
  float startSize = 1;           // m
  Color32 startColor{255, 255, 255, 255};
  std::uint32_t randomSeed = 0;
};

struct ParticleCollisionEvent {
  Vector3 intersection;
  Vector3 normal;
  Vector3 velocity;              // of the particle as it hit
  SceneObject* otherObject = nullptr;
  Collider* collider = nullptr;  // null for a collision plane
};

class ParticleSystem : public Behaviour {
  ENGINE_COMPONENT(ParticleSystem)

 public:
  struct MainModule {
    float duration = 5;          // s of one emission cycle
    bool loop = true;
    float startDelay = 0;        // s
    float startLifetime = 5;     // s
    float startSpeed = 5;        // m/s
    float startSize = 1;         // m
    Color startColor = Color::white;
    float gravityModifier = 0;   // times the world gravity
    int maxParticles = 1000;
    bool playOnAwake = true;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    bool useUnscaledTime = false;
    float simulationSpeed = 1;
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;     // particles/s
    float rateOverDistance = 0;  // particles/m moved
  };
  /// A cone along the transform's +z.
  struct ShapeModule {
    bool enabled = true;
    float angle = 25;            // half-angle, degrees
    float radius = 1;            // m, of the cone's base
  };
  struct CollisionModule {
    bool enabled = false;
    ParticleSystemCollisionType type = ParticleSystemCollisionType::Planes;
    /// Each plane passes through its transform's position, facing its up axis.
    std::vector<Ref<Transform>> planes;
    int collidesWith = -1;       // layer mask of the world query
    float dampen = 0;            // share of speed lost at each hit, 0 to 1
    float bounce = 1;            // share of the normal speed kept
    float lifetimeLoss = 0;      // share of the start lifetime lost at each hit
    bool sendCollisionMessages = false;
  };
  /// Slows every particle down as air would: each second the speed loses `drag` of itself.
  struct LimitVelocityOverLifetimeModule {
    bool enabled = false;
    float drag = 0;              // per s
  };
  /// Over a particle's life its alpha runs from its start colour's to `endAlpha` times that,
  /// and its size from its start size to `endSize` times that.
  struct ColorOverLifetimeModule {
    bool enabled = false;
    float endAlpha = 0;
  };
  struct SizeOverLifetimeModule {
    bool enabled = false;
    float endSize = 1;
  };
  /// Overrides for Emit; unset fields come from the modules.
  struct EmitParams {
    void SetPosition(Vector3 v) { position = v; hasPosition = true; }
    void SetVelocity(Vector3 v) { velocity = v; hasVelocity = true; }
    void SetStartLifetime(float v) { startLifetime = v; hasStartLifetime = true; }
    void SetStartSize(float v) { startSize = v; hasStartSize = true; }
    void SetStartColor(Color32 v) { startColor = v; hasStartColor = true; }
    void SetRotation(float v) { rotation = v; hasRotation = true; }
    void SetAngularVelocity(float v) { angularVelocity = v; hasAngularVelocity = true; }
    void SetRandomSeed(std::uint32_t v) { randomSeed = v; hasRandomSeed = true; }
    /// Position in the simulation space (world, or the system's local space).
    Vector3 position;
    Vector3 velocity;
    float startLifetime = 0, startSize = 0, rotation = 0, angularVelocity = 0;
    Color32 startColor;
    std::uint32_t randomSeed = 0;
    bool hasPosition = false, hasVelocity = false, hasStartLifetime = false, hasStartSize = false,
         hasStartColor = false, hasRotation = false, hasAngularVelocity = false,
         hasRandomSeed = false;
  };

  ParticleSystem() = default;
  /// A copy gets the settings and starts with no particles.
  ParticleSystem(const ParticleSystem& other);

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  CollisionModule collision;
  LimitVelocityOverLifetimeModule limitVelocityOverLifetime;
  ColorOverLifetimeModule colorOverLifetime;
  SizeOverLifetimeModule sizeOverLifetime;
  MaterialPtr material;

  // Each acts on the child systems too unless asked not to.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  /// Emits now, whether playing or not.
  void Emit(int count);
  void Emit(const EmitParams& params, int count);

  bool isPlaying() const { return m_playing && !m_paused; }
  bool isEmitting() const { return m_playing && m_emitting && !m_paused; }
  bool isPaused() const { return m_paused; }
  bool isStopped() const { return !m_playing && !m_paused && m_particles.empty(); }
  int particleCount() const { return static_cast<int>(m_particles.size()); }
  /// Seconds into the current emission cycle.
  float time() const { return m_time; }
  const std::vector<Particle>& particles() const { return m_particles; }
  /// Copies the live particles; returns their count.
  int GetParticles(std::vector<Particle>& out) const;
  /// Replaces the live particles (at most maxParticles).
  void SetParticles(const std::vector<Particle>& in);
  /// The hits of the last step with `other` (all hits for null); returns their count.
  int GetCollisionEvents(SceneObject* other, std::vector<ParticleCollisionEvent>& out) const;

  /// A particle's colour and size now, after the over-lifetime modules.
  Color32 GetCurrentColor(const Particle& p) const;
  float GetCurrentSize(const Particle& p) const;

  /// Moves the simulation on by `dt` seconds (the RenderWorld calls this once a frame).
  void Step(float dt, Vector3 gravity);
  /// Raises OnParticleCollision for the last step's hits.
  void SendCollisionMessages();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<ParticleSystem*> Targets(bool withChildren);
  Vector3 EmitPosition(Vector3& direction);
  void EmitOne(const EmitParams* params);
  void FollowTransform();
  void Collide(Particle& p, Vector3 from, float dt);

  std::vector<Particle> m_particles;
  std::vector<ParticleCollisionEvent> m_events;
  Rng m_rng{12345};
  bool m_playing = false;
  bool m_emitting = false;
  bool m_paused = false;
  float m_time = 0;
  float m_delay = 0;
  double m_emitAccumulator = 0;
  Vector3 m_lastPosition;
  Matrix4x4 m_lastMatrix;
  bool m_hasLastPose = false;
};

}  // namespace engine
