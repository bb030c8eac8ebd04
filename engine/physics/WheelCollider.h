#pragma once
// WheelCollider: a suspension probe, not a shape. Each physics step (after FixedUpdate, before
// the step) it casts from its mount point along its down axis, over suspensionDistance plus
// the radius, and pushes its rigid body up along its own up axis with
//
//   F = max(0, sprungMass * g + spring * (compression - targetPosition) * suspensionDistance
//              + damper * compressionSpeed)
//
// where compression is 0 fully extended .. 1 fully compressed, compressionSpeed is the rate of
// change of the compressed length (m/s, from the body's and the ground's velocities at the
// contact) and g = |gravity|. At rest every wheel thus carries its
// sprung mass. Sprung masses split the body's mass over its wheels so that their centre matches
// the centre of mass (never negative, summing to the mass).
//
// Tyres: while a friction curve has a stiffness above 0, the wheel rolls freely on the ground,
// motor and brake torque push along its forward direction and its sideways slip is taken out,
// each capped by extremumValue * stiffness * load (see ApplyTyreForces). A vehicle controller
// with its own tyre model sets both stiffnesses to 0: the wheel then applies no tyre force.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

namespace engine {

struct JointSpring {
  float spring = 35000.0f;      ///< N/m
  float damper = 4500.0f;       ///< N s/m
  float targetPosition = 0.5f;  ///< rest point of the suspension, 0 extended .. 1 compressed
};

/// Only extremumValue * stiffness is used (the grip); the rest is kept as data.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;
};

struct WheelHit {
  Vector3 point;        ///< contact point, world (m)
  Vector3 normal;       ///< ground normal
  Vector3 forwardDir;   ///< rolling direction on the ground (steer applied)
  Vector3 sidewaysDir;  ///< axle direction on the ground
  float force = 0.0f;   ///< N, suspension force this step
  float forwardSlip = 0.0f;
  float sidewaysSlip = 0.0f;
  // Held as a reference that empties when the ground is destroyed: the hit outlives its step,
  // and a map unloaded between steps must not leave a wheel pointing at a freed collider.
  Ref<Collider> collider;
};

class WheelCollider : public Collider {
  ENGINE_COMPONENT(WheelCollider)

 public:
  WheelCollider() = default;

  // --- Settings (scene data) ----------------------------------------------------------------
  Vector3 center{0, 0, 0};          ///< mount point in the object's space (m)
  float radius = 0.5f;              ///< m
  float suspensionDistance = 0.3f;  ///< m of travel
  JointSpring suspensionSpring;
  float mass = 20.0f;  ///< kg of the wheel itself (kept as data)
  float wheelDampingRate = 0.25f;
  float forceAppPointDistance = 0.0f;
  WheelFrictionCurve forwardFriction;
  WheelFrictionCurve sidewaysFriction;
  /// Cast a sphere of the wheel's radius instead of a ray.
  bool useSphereCast = false;

  /// Degrees about the wheel's up axis.
  float steerAngle() const { return m_steerAngle; }
  void SetSteerAngle(float degrees);
  /// N m; drives the wheel while its forward friction is stiff.
  float motorTorque() const { return m_motorTorque; }
  void SetMotorTorque(float value) { m_motorTorque = value; }
  float brakeTorque() const { return m_brakeTorque; }
  void SetBrakeTorque(float value) { m_brakeTorque = value; }
  /// Always 0 (no wheel spin is simulated).
  float rpm() const { return 0.0f; }
  void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);

  // --- Results of the last physics step -----------------------------------------------------
  bool isGrounded() const { return m_grounded; }
  /// False (hit untouched) when the wheel touched nothing.
  bool GetGroundHit(WheelHit& hit) const;
  /// kg of the body this wheel carries.
  float sprungMass() const { return m_sprungMass; }
  /// 0 extended .. 1 compressed (0 in the air).
  float compression() const { return m_compression; }
  /// Wheel centre and rotation (steer applied) as the suspension places them.
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;

  // Used by the physics world.
  void SetSprungMass(float kg) { m_sprungMass = kg; }
  /// One suspension step: cast, compute the force and apply it to `body`.
  void StepSuspension(Rigidbody& body);
  void ClearContact();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Vector3 MountPoint() const;
  void ApplyTyreForces(Rigidbody& body, Rigidbody* ground, const Vector3& groundVelocity);

  // Runtime state
  float m_steerAngle = 0.0f;
  float m_motorTorque = 0.0f;
  float m_brakeTorque = 0.0f;
  float m_sprungMass = 0.0f;
  bool m_grounded = false;
  float m_compression = 0.0f;
  float m_extension = 0.0f;  // m from mount point to wheel centre
  WheelHit m_hit;
  float m_substepThreshold = 1000.0f;
  int m_substepsBelow = 1;
  int m_substepsAbove = 1;
};

}  // namespace engine
