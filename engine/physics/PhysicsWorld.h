#pragma once
// PhysicsWorld: the Runtime system that owns the simulation. Made once per runtime by
// PhysicsWorld::Attach at scene start (engine/worlds does it for the program and the test
// fixtures); PhysicsWorld::Get only finds it. Per fixed step of the runtime:
//   FixedPreStep  - pending shape and body changes, transforms moved by game code pushed to
//                   the bodies, then the wheel colliders' suspension
//   FixedStep     - one simulation step of fixedDeltaTime, drag, angular clamp, joint
//                   breaks, poses written back to transforms
//   FixedPostStep - contact and trigger enter/stay/exit callbacks, to the behaviours (enabled
//                   or not) on active objects: the collider's and its body's
// A collider that is disabled or destroyed ends its contacts at once: the other side gets its
// exit callbacks then. Queries see poses as of the last step and registrations made since.
// Transforms of physics objects have hasChanged cleared here once their pose is taken.
// The layer collision matrix, gravity and the trigger policy of queries live here.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Runtime.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider;
class Component;
class Rigidbody;
class Joint;
class WheelCollider;

// Shared from this so that hooks outside physics can hold it weakly.
class PhysicsWorld final : public RuntimeSystem, public std::enable_shared_from_this<PhysicsWorld> {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Makes the runtime's world and adds it to its systems; returns the one already there on a
  /// second call. Call at scene start, before colliders are enabled.
  static PhysicsWorld& Attach(Runtime& runtime);
  /// The runtime's world, or null when none was attached.
  static PhysicsWorld* Get(Runtime& runtime);
  /// The current runtime's world, or null when no runtime runs or it has no world.
  static PhysicsWorld* Current();
  /// The world a component registers with from OnEnable; null, with a logged error, when its
  /// runtime has none (the component then stays out of the simulation).
  static PhysicsWorld* ForComponent(const Component& component);

  // --- Settings -----------------------------------------------------------------------------
  Vector3 gravity() const { return m_gravity; }
  void SetGravity(const Vector3& value);
  /// Raised with the new value by each accepted SetGravity (particles follow it).
  Event<Vector3> gravityChanged;
  bool queriesHitTriggers = true;
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  bool LayersCollide(int layer1, int layer2) const;
  /// Whether a query with this policy answers triggers.
  bool HitsTriggers(QueryTriggerInteraction triggers) const;

  // --- Queries (see Physics.h) --------------------------------------------------------------
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
               QueryTriggerInteraction triggers, RaycastHit* hit);
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                                     QueryTriggerInteraction triggers);
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance, int layerMask,
                  QueryTriggerInteraction triggers, RaycastHit* hit);
  std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                        float maxDistance, int layerMask, QueryTriggerInteraction triggers);
  std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask,
                                       QueryTriggerInteraction triggers);
  /// A cast that skips the colliders of `ignore` and triggers, filtered by the collision
  /// matrix against `layer` (used by wheel colliders).
  bool SuspensionCast(const Vector3& origin, const Vector3& direction, float distance, float radius,
                      const Rigidbody* ignore, int layer, RaycastHit* hit);

  // --- Registration (components call these) ---------------------------------------------------
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void ColliderChanged(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void AddJoint(Joint& joint);
  void RemoveJoint(Joint& joint);
  void JointChanged(Joint& joint);
  void AddWheel(WheelCollider& wheel);
  void RemoveWheel(WheelCollider& wheel);
  /// Applies pending registrations and shape changes now (queries call it).
  void Flush();

  /// Sprung masses for wheels at `points` (object space of the body) under a body of `mass`
  /// with its centre of mass at `centerOfMass`: non-negative, summing to `mass`, with their
  /// mass-weighted centre at the centre of mass where the wheels allow it.
  static std::vector<float> SplitSprungMass(const std::vector<Vector3>& points, const Vector3& centerOfMass,
                                            float mass);

  // --- RuntimeSystem ------------------------------------------------------------------------
  void FixedPreStep(Runtime& runtime) override;
  void FixedStep(Runtime& runtime) override;
  void FixedPostStep(Runtime& runtime) override;
  void SceneUnloading(Runtime& runtime) override;

  struct Impl;
  Impl& impl() { return *m_impl; }

 private:
  std::unique_ptr<Impl> m_impl;
  Vector3 m_gravity{0.0f, -9.81f, 0.0f};
  std::uint32_t m_layerCollides[32];
};

}  // namespace engine
