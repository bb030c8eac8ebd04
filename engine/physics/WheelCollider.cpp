#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void WheelCollider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::ForComponent(*this)) w->AddWheel(*this);
}
void WheelCollider::OnDisable() {
  if (auto* w = runtime().GetSystem<PhysicsWorld>()) w->RemoveWheel(*this);
  ClearContact();
  m_sprungMass = 0.0f;
}

void WheelCollider::SetSteerAngle(float degrees) {
  if (std::isfinite(degrees)) m_steerAngle = degrees;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold) {
  m_substepThreshold = speedThreshold;
  m_substepsBelow = std::max(1, stepsBelowThreshold);
  m_substepsAbove = std::max(1, stepsAboveThreshold);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!m_grounded) return false;
  hit = m_hit;
  return true;
}

Vector3 WheelCollider::MountPoint() const { return transform()->TransformPoint(center); }

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  Transform* t = transform();
  const float drop = m_grounded ? m_extension : std::max(0.0f, suspensionDistance);
  position = MountPoint() - t->up() * drop;
  rotation = t->rotation() * Quaternion::AngleAxis(m_steerAngle, Vector3::up);
}

void WheelCollider::ClearContact() {
  m_grounded = false;
  m_compression = 0.0f;
  m_extension = std::max(0.0f, suspensionDistance);
  m_hit = WheelHit();
}

void WheelCollider::StepSuspension(Rigidbody& body) {
  PhysicsWorld* world = runtime().GetSystem<PhysicsWorld>();
  if (!world || !isActiveAndEnabled()) return;
  Transform* t = transform();
  const Vector3 up = t->up();
  const Vector3 origin = MountPoint();
  const float travel = std::max(0.0f, suspensionDistance);
  const float r = std::max(0.0f, radius);

  // Ray: from the mount point down over the travel and the radius; the wheel centre sits a
  // radius above the hit. Sphere: the wheel itself swept down over the travel.
  RaycastHit hit;
  bool grounded = false;
  float extension = 0.0f;
  if (useSphereCast && r > 0) {
    grounded = world->SuspensionCast(origin, -up, travel > 0 ? travel : 1e-4f, r, &body, sceneObject()->layer(), &hit);
    extension = hit.distance;
  }
  if (!grounded) {
    // Also the fall-back of a sphere that starts inside the ground.
    grounded = world->SuspensionCast(origin, -up, travel + r, 0.0f, &body, sceneObject()->layer(), &hit);
    extension = hit.distance - r;
  }
  if (!grounded) {
    ClearContact();
    return;
  }

  const float compressedLength = travel - extension;
  const float compression = travel > 0 ? compressedLength / travel : 1.0f;
  // The rate of compression from the velocities now, not from the last step's length: a
  // difference quotient lags a step and feeds fast roll modes instead of damping them.
  Vector3 groundVelocity;
  if (hit.rigidbody && hit.rigidbody != &body) groundVelocity = hit.rigidbody->GetPointVelocity(hit.point);
  const float speed = Vector3::Dot(groundVelocity - body.GetPointVelocity(hit.point), up);
  const float g = world->gravity().magnitude();
  // F = max(0, sprungMass * g + spring * (compression - target) * distance + damper * speed)
  const float force = std::max(
      0.0f, m_sprungMass * g + suspensionSpring.spring * (compression - suspensionSpring.targetPosition) * travel +
                suspensionSpring.damper * speed);
  body.AddForceAtPosition(up * force, hit.point);
  // A suspension out of balance, or a wheel with motor torque, keeps the body awake.
  if (m_motorTorque != 0.0f || std::fabs(force - m_sprungMass * g) > 0.005f * m_sprungMass * g + 1e-3f) body.WakeUp();
  if (Rigidbody* ground = hit.rigidbody; ground && ground != &body && !ground->isKinematic())
    ground->AddForceAtPosition(up * -force, hit.point);

  m_grounded = true;
  m_compression = compression;
  m_extension = extension;
  m_hit.point = hit.point;
  m_hit.normal = hit.normal;
  // Unsteered, the turn is the identity: the forward axis as it is.
  const Vector3 forward = m_steerAngle == 0.0f ? t->forward() : Quaternion::AngleAxis(m_steerAngle, up) * t->forward();
  Vector3 sideways = Vector3::Cross(hit.normal, forward);
  if (sideways.sqrMagnitude() < 1e-12f) sideways = t->right();
  sideways = sideways.normalized();
  m_hit.sidewaysDir = sideways;
  m_hit.forwardDir = Vector3::Cross(sideways, hit.normal).normalized();
  m_hit.force = force;
  m_hit.forwardSlip = 0.0f;
  m_hit.sidewaysSlip = 0.0f;
  m_hit.collider = hit.collider;
  ApplyTyreForces(body, hit.rigidbody, groundVelocity);
}

// Tyres, for wheels whose friction curves are stiff (a vehicle controller with its own tyre
// model sets stiffness 0 and gets none of this). The contact rolls freely: motor torque / radius
// drives along the wheel's forward direction, brake torque / radius opposes the rolling speed,
// and the sideways slip is taken out. Each wheel removes at most half of its own sprung mass's
// slip per step, which keeps four coupled wheels from overshooting; each axis is capped by
// extremumValue * stiffness * load.
void WheelCollider::ApplyTyreForces(Rigidbody& body, Rigidbody* ground, const Vector3& groundVelocity) {
  const float forwardGrip = std::max(0.0f, forwardFriction.extremumValue * forwardFriction.stiffness);
  const float sideGrip = std::max(0.0f, sidewaysFriction.extremumValue * sidewaysFriction.stiffness);
  if (!(forwardGrip > 0.0f) && !(sideGrip > 0.0f)) return;
  const float dt = runtime().time().fixedDeltaTime;
  const float r = radius;
  if (!(dt > 0.0f) || !(r > 0.0f) || !(m_sprungMass > 0.0f)) return;
  const Vector3 slip = body.GetPointVelocity(m_hit.point) - groundVelocity;
  const float vf = Vector3::Dot(slip, m_hit.forwardDir);
  const float vs = Vector3::Dot(slip, m_hit.sidewaysDir);
  const float stop = 0.5f * m_sprungMass / dt;  // N per m/s of slip removed in one step

  float fx = m_motorTorque / r;
  const float brake = std::max(0.0f, m_brakeTorque) / r;
  if (brake > 0.0f) fx -= std::copysign(std::min(brake, stop * std::fabs(vf)), vf);
  const float fxLimit = forwardGrip * m_hit.force;
  fx = std::clamp(fx, -fxLimit, fxLimit);
  const float fsLimit = sideGrip * m_hit.force;
  const float fs = std::clamp(-stop * vs, -fsLimit, fsLimit);

  const Vector3 tyre = m_hit.forwardDir * fx + m_hit.sidewaysDir * fs;
  if (tyre.sqrMagnitude() <= 0.0f || !std::isfinite(tyre.x + tyre.y + tyre.z)) return;
  body.AddForceAtPosition(tyre, m_hit.point);
  if (ground && ground != &body && !ground->isKinematic()) ground->AddForceAtPosition(tyre * -1.0f, m_hit.point);
}

}  // namespace engine
