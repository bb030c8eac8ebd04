#pragma once
// Rigidbody: puts its scene object under physics. The colliders on the object and below it
// (down to the next Rigidbody) form its shape. The body exists while the component is enabled
// on an active object; settings made before that are kept and applied when it is created.
//
// Drag is ours: after each step v *= max(0, 1 - drag * dt), and the same for the angular
// velocity with angularDrag, so any value >= 0 works. The angular speed is then clamped to
// maxAngularVelocity. Velocities, forces and poses with a NaN or infinite component are
// ignored (logged once per body). Angles at this interface are degrees, angular velocities
// rad/s.

#include "engine/core/Behaviour.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

namespace detail {
struct BodyState;
}

class Rigidbody : public Behaviour {
  ENGINE_COMPONENT(Rigidbody)

 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  // --- Settings -----------------------------------------------------------------------------
  /// kg; a value <= 0 (or not finite) is taken as 1 with an error line.
  float mass() const { return m_mass; }
  void SetMass(float value);
  /// 1/s, >= 0.
  float drag() const { return m_drag; }
  void SetDrag(float value);
  /// 1/s, >= 0 (default 0.05).
  float angularDrag() const { return m_angularDrag; }
  void SetAngularDrag(float value);
  bool useGravity() const { return m_useGravity; }
  void SetUseGravity(bool value);
  /// A kinematic body is moved only by its transform and MovePosition/MoveRotation.
  bool isKinematic() const { return m_isKinematic; }
  void SetIsKinematic(bool value);
  /// Off: the body's colliders touch nothing (queries still see them).
  bool detectCollisions() const { return m_detectCollisions; }
  void SetDetectCollisions(bool value);
  RigidbodyConstraints constraints() const { return m_constraints; }
  void SetConstraints(RigidbodyConstraints value);
  bool freezeRotation() const { return HasFlag(m_constraints, RigidbodyConstraints::FreezeRotation); }
  void SetFreezeRotation(bool value);
  RigidbodyInterpolation interpolation() const { return m_interpolation; }
  void SetInterpolation(RigidbodyInterpolation value) { m_interpolation = value; }
  CollisionDetectionMode collisionDetectionMode() const { return m_collisionMode; }
  void SetCollisionDetectionMode(CollisionDetectionMode value) { m_collisionMode = value; }
  /// rad/s (default 7).
  float maxAngularVelocity() const { return m_maxAngularVelocity; }
  void SetMaxAngularVelocity(float value);
  /// m/s; kept as a setting (the solver pushes bodies apart at its own rate).
  float maxDepenetrationVelocity() const { return m_maxDepenetrationVelocity; }
  void SetMaxDepenetrationVelocity(float value) { m_maxDepenetrationVelocity = value; }
  int solverIterations() const { return m_solverIterations; }
  void SetSolverIterations(int value) { m_solverIterations = value; }
  int solverVelocityIterations() const { return m_solverVelocityIterations; }
  void SetSolverVelocityIterations(int value) { m_solverVelocityIterations = value; }

  /// Centre of mass in the object's space (m). Computed from the colliders until set; setting
  /// it keeps the object's pose and updates the inertia.
  Vector3 centerOfMass() const;
  void SetCenterOfMass(const Vector3& value);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;
  /// Diagonal inertia (kg m^2), computed from the colliders until set.
  Vector3 inertiaTensor() const;
  void SetInertiaTensor(const Vector3& value);
  void ResetInertiaTensor();

  // --- State --------------------------------------------------------------------------------
  /// World position of the object (m) and its rotation; setting them teleports the body.
  Vector3 position() const;
  void SetPosition(const Vector3& value);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& value);
  /// m/s.
  Vector3 velocity() const;
  void SetVelocity(const Vector3& value);
  /// rad/s, world axes.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& value);
  /// Velocity of the body at a world point (m/s).
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  /// Velocity at a point given in the object's space.
  Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

  // --- Forces (applied in the next physics step) -------------------------------------------
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  /// Force in the object's axes.
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  /// Torque about the world axes (N m in Force mode).
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  /// A force at a world point: the force plus the torque it makes about the centre of mass.
  void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
  /// A push away from `position`, fading linearly to 0 at `radius` (0: no fall-off); the
  /// centre is lowered by `upwardsModifier` so the push lifts.
  void AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  /// Kinematic bodies: moves there during the next step, with the velocity that takes.
  /// Dynamic bodies: teleports.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // Used by the physics world.
  detail::BodyState* state() const { return m_state; }
  void SetState(detail::BodyState* state) { m_state = state; }
  /// True once (then false): lets a body log bad input only once.
  bool TakeBadInputReport();
  bool hasCustomCenterOfMass() const { return m_customCenterOfMass; }
  const Vector3& storedCenterOfMass() const { return m_centerOfMass; }
  void SetComputedCenterOfMass(const Vector3& value) { m_centerOfMass = value; }
  bool hasCustomInertia() const { return m_customInertia; }
  const Vector3& storedInertia() const { return m_inertiaTensor; }
  void SetComputedInertia(const Vector3& value) { m_inertiaTensor = value; }
  /// Velocities kept while the body is out of the world.
  const Vector3& storedVelocity() const { return m_velocity; }
  const Vector3& storedAngularVelocity() const { return m_angularVelocity; }
  void StoreVelocities(const Vector3& linear, const Vector3& angular) {
    m_velocity = linear;
    m_angularVelocity = angular;
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool CheckFinite(const Vector3& v, const char* what);

  float m_mass = 1.0f;
  float m_drag = 0.0f;
  float m_angularDrag = 0.05f;
  bool m_useGravity = true;
  bool m_isKinematic = false;
  bool m_detectCollisions = true;
  RigidbodyConstraints m_constraints = RigidbodyConstraints::None;
  RigidbodyInterpolation m_interpolation = RigidbodyInterpolation::None;
  CollisionDetectionMode m_collisionMode = CollisionDetectionMode::Discrete;
  float m_maxAngularVelocity = 7.0f;
  float m_maxDepenetrationVelocity = 1e32f;
  int m_solverIterations = 6;
  int m_solverVelocityIterations = 1;
  bool m_customCenterOfMass = false;
  Vector3 m_centerOfMass{0, 0, 0};
  bool m_customInertia = false;
  Vector3 m_inertiaTensor{1, 1, 1};
  // Velocities set before the body exists are applied when it is made.
  Vector3 m_velocity{0, 0, 0};
  Vector3 m_angularVelocity{0, 0, 0};

  // Runtime state
  bool m_badInputLogged = false;
  detail::BodyState* m_state = nullptr;  // owned by the world while enabled
};

}  // namespace engine
