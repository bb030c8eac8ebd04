/*
 * Gives game code a rigid body whose settings live in the component and whose motion lives in a
 * Bullet body while it is registered with a world. Enabling registers it and disabling removes it.
 * In between, m_state is non-null, and getters for motion read the Bullet body instead of the
 * stored fields. Setters store the value first and then pass it on, waking the body where a
 * sleeping one would miss the change. Forces and torques are summed in the state for the next
 * step, and non-finite input is refused before it can reach the simulation.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using namespace detail;

namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

// The state pointer and the bad-input flag are left out, so the copy has no body until it is
// enabled and makes its own first report.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Behaviour(other),
      m_mass(other.m_mass),
      m_drag(other.m_drag),
      m_angularDrag(other.m_angularDrag),
      m_useGravity(other.m_useGravity),
      m_isKinematic(other.m_isKinematic),
      m_detectCollisions(other.m_detectCollisions),
      m_constraints(other.m_constraints),
      m_interpolation(other.m_interpolation),
      m_collisionMode(other.m_collisionMode),
      m_maxAngularVelocity(other.m_maxAngularVelocity),
      m_maxDepenetrationVelocity(other.m_maxDepenetrationVelocity),
      m_solverIterations(other.m_solverIterations),
      m_solverVelocityIterations(other.m_solverVelocityIterations),
      m_customCenterOfMass(other.m_customCenterOfMass),
      m_centerOfMass(other.m_centerOfMass),
      m_customInertia(other.m_customInertia),
      m_inertiaTensor(other.m_inertiaTensor) {
  // A copy starts at rest, outside any world.
  if (other.m_state) {
    // While the source is simulated its stored fields may be out of date, so the current
    // velocities are taken from its body.
    m_velocity = other.velocity();
    m_angularVelocity = other.angularVelocity();
  } else {
    m_velocity = other.m_velocity;
    m_angularVelocity = other.m_angularVelocity;
  }
}

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::ForComponent(*this)) w->AddBody(*this);
}
void Rigidbody::OnDisable() {
  // Looks the world up directly instead of through ForComponent, so that disabling without a world
  // logs no error.
  if (auto* w = runtime().GetSystem<PhysicsWorld>()) w->RemoveBody(*this);
}

// True just once per component, whatever the kind of input, so a bad value passed each frame does
// not flood the log.
bool Rigidbody::TakeBadInputReport() {
  if (m_badInputLogged) return false;
  m_badInputLogged = true;
  return true;
}

bool Rigidbody::CheckFinite(const Vector3& v, const char* what) {
  if (Finite(v)) return true;
  if (TakeBadInputReport())
    Log::Error("physics",
               (sceneObject() ? sceneObject()->name() : std::string("?")) + ": non-finite " + what + " ignored");
  return false;
}

// --- Settings ----------------------------------------------------------------------------------
void Rigidbody::SetMass(float value) {
  // Written as a negated comparison so that NaN fails it too: -2, 0, NaN and infinity all become
  // 1.
  if (!(value > 0) || !std::isfinite(value)) {
    Log::Error("physics",
               (sceneObject() ? sceneObject()->name() : std::string("?")) + ": mass must be above 0, using 1");
    value = 1.0f;
  }
  m_mass = value;
  if (m_state) {
    m_state->world->UpdateMassProps(*m_state);
    m_state->body->activate(true);
  }
}

// Negative and non-finite values both end up as 0, which means no drag.
void Rigidbody::SetDrag(float value) { m_drag = std::isfinite(value) ? std::max(0.0f, value) : 0.0f; }
void Rigidbody::SetAngularDrag(float value) { m_angularDrag = std::isfinite(value) ? std::max(0.0f, value) : 0.0f; }

void Rigidbody::SetUseGravity(bool value) {
  m_useGravity = value;
  if (m_state) {
    m_state->world->ApplyGravity(*m_state);
    // A body asleep on nothing would otherwise hang in the air after gravity is switched on.
    m_state->body->activate(true);
  }
}

void Rigidbody::SetIsKinematic(bool value) {
  if (m_isKinematic == value) return;
  m_isKinematic = value;
  if (!m_state) return;
  BodyState& s = *m_state;
  auto& w = *s.world;
  // The body is taken out while its kind changes and goes back through AddBodyToWorld, the same
  // path as a new body.
  w.world.removeRigidBody(s.body.get());
  // Motion left from the dynamic phase is cleared, as forces and velocity setters no longer reach
  // a kinematic body.
  if (value) {
    s.body->setLinearVelocity(btVector3(0, 0, 0));
    s.body->setAngularVelocity(btVector3(0, 0, 0));
  }
  w.AddBodyToWorld(s);
  // Exact meshes become hulls on dynamic bodies and back.
  for (ColliderState* c : s.attached) c->shapeDirty = true;
  s.compoundDirty = true;
  w.needsFlush = true;
}

void Rigidbody::SetDetectCollisions(bool value) {
  m_detectCollisions = value;
  if (m_state) m_state->body->activate(true);
}

void Rigidbody::SetConstraints(RigidbodyConstraints value) {
  m_constraints = value;
  if (m_state) m_state->world->ApplyConstraints(*m_state);
}

void Rigidbody::SetFreezeRotation(bool value) {
  auto bits = static_cast<std::uint32_t>(m_constraints);
  const auto rot = static_cast<std::uint32_t>(RigidbodyConstraints::FreezeRotation);
  // Touches the three rotation bits (16 + 32 + 64 = 112) and keeps the position bits. With
  // FreezePositionY (4) set, true gives 116 and false goes back to 4.
  SetConstraints(static_cast<RigidbodyConstraints>(value ? (bits | rot) : (bits & ~rot)));
}

void Rigidbody::SetMaxAngularVelocity(float value) {
  // A non-finite value keeps the former limit, unlike the drag setters, which fall back to 0.
  m_maxAngularVelocity = std::isfinite(value) ? std::max(0.0f, value) : m_maxAngularVelocity;
}

// While simulated this is the centre in use, which need not be the stored custom value.
Vector3 Rigidbody::centerOfMass() const { return m_state ? m_state->com : m_centerOfMass; }

void Rigidbody::SetCenterOfMass(const Vector3& value) {
  if (!CheckFinite(value, "centre of mass")) return;
  m_customCenterOfMass = true;
  m_centerOfMass = value;
  if (!m_state) return;
  // Rebuilt at once so that the pose stays and the inertia follows.
  m_state->world->RebuildCompound(*m_state);
}

void Rigidbody::ResetCenterOfMass() {
  m_customCenterOfMass = false;
  if (m_state) m_state->world->RebuildCompound(*m_state);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (m_state) return FromBt(m_state->body->getCenterOfMassPosition());
  return transform()->position() + transform()->rotation() * m_centerOfMass;
}

Vector3 Rigidbody::inertiaTensor() const { return m_inertiaTensor; }

void Rigidbody::SetInertiaTensor(const Vector3& value) {
  if (!CheckFinite(value, "inertia")) return;
  m_customInertia = true;
  // Signs are dropped, as a moment of inertia cannot be negative.
  m_inertiaTensor = Vector3(std::fabs(value.x), std::fabs(value.y), std::fabs(value.z));
  if (m_state) m_state->world->UpdateMassProps(*m_state);
}

void Rigidbody::ResetInertiaTensor() {
  m_customInertia = false;
  if (m_state) m_state->world->UpdateMassProps(*m_state);
}

// --- State -------------------------------------------------------------------------------------
Vector3 Rigidbody::position() const {
  if (!m_state) return transform()->position();
  Vector3 p;
  Quaternion q;
  // The Bullet body's origin is its centre of mass, so the object's position has to be worked out
  // from it.
  m_state->ObjectPose(p, q);
  return p;
}

Quaternion Rigidbody::rotation() const {
  if (!m_state) return transform()->rotation();
  // The shift to the centre of mass does not turn the frame, so the body's rotation is also the
  // object's.
  return FromBt(m_state->body->getWorldTransform().getRotation());
}

// Teleports: the body and its transform move now, so that reads and queries see it at once.
void Rigidbody::SetPosition(const Vector3& value) {
  if (!CheckFinite(value, "position")) return;
  // The transform must be set first: Teleport is given no pose, just the state.
  transform()->SetPosition(value);
  if (m_state) m_state->world->Teleport(*m_state);
}

void Rigidbody::SetRotation(const Quaternion& value) {
  if (!Finite(value)) {
    // A vector with a NaN in it is passed on purpose, to reuse the once-only report for a
    // quaternion.
    CheckFinite(Vector3(NAN, 0, 0), "rotation");
    return;
  }
  transform()->SetRotation(value);
  if (m_state) m_state->world->Teleport(*m_state);
}

Vector3 Rigidbody::velocity() const { return m_state ? FromBt(m_state->body->getLinearVelocity()) : m_velocity; }

void Rigidbody::SetVelocity(const Vector3& value) {
  if (!CheckFinite(value, "velocity")) return;
  m_velocity = value;
  // On a kinematic body only the stored field changes, and velocity() goes on reading the body.
  if (m_state && !m_isKinematic) {
    m_state->body->setLinearVelocity(Bt(value));
    // Setting zero does not wake a sleeping body, which is at rest already.
    if (value.sqrMagnitude() > 0) m_state->body->activate(true);
  }
}

Vector3 Rigidbody::angularVelocity() const {
  return m_state ? FromBt(m_state->body->getAngularVelocity()) : m_angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& value) {
  if (!CheckFinite(value, "angular velocity")) return;
  Vector3 v = value;
  const float len = v.magnitude();
  // Too fast a spin is scaled down, not cut per axis, so its direction stays. With a limit of 7,
  // (0, 14, 0) becomes (0, 7, 0).
  if (len > m_maxAngularVelocity && len > 0) v = v * (m_maxAngularVelocity / len);
  m_angularVelocity = v;
  if (m_state && !m_isKinematic) {
    m_state->body->setAngularVelocity(Bt(v));
    if (v.sqrMagnitude() > 0) m_state->body->activate(true);
  }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  // Linear velocity plus the spin crossed with the offset from the centre of mass. A spin of (0,
  // 1, 0) at offset (2, 0, 0) adds (0, 0, -2).
  if (!m_state) return m_velocity + Vector3::Cross(m_angularVelocity, worldPoint - worldCenterOfMass());
  const btRigidBody& b = *m_state->body;
  // Despite its name, the Bullet call expects an offset from the centre of mass in world axes,
  // which this subtraction gives.
  return FromBt(b.getVelocityInLocalPoint(Bt(worldPoint) - b.getCenterOfMassPosition()));
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
  return GetPointVelocity(transform()->TransformPoint(localPoint));
}

// --- Forces ------------------------------------------------------------------------------------
// Every mode becomes a force over the next step: an impulse J is J / dt, a velocity change
// dv is m dv / dt. The step then changes the velocity by exactly what the mode says.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  // Without a body, or on a kinematic one, the force is dropped and not saved for later.
  if (!CheckFinite(force, "force") || !m_state || m_isKinematic) return;
  const float dt = runtime().time().fixedDeltaTime;
  btVector3 f = Bt(force);
  switch (mode) {
    case ForceMode::Force:
      break;
    case ForceMode::Acceleration:
      f *= m_mass;
      break;
    case ForceMode::Impulse:
      f /= dt;
      break;
    case ForceMode::VelocityChange:
      // With mass 2, a step of 0.02 s and a change of 3 m/s the force is 3 * 2 / 0.02 = 300 N;
      // over the step that gives 300 / 2 * 0.02 = 3 m/s again.
      f *= m_mass / dt;
      break;
  }
  if (!CheckFinite(FromBt(f), "force")) return;  // finite, but not once scaled to the step
  btVector3 factor = m_state->body->getLinearFactor();
  // Calls before the next step add up. The linear factor scales each world axis, so an axis with
  // factor 0 receives nothing.
  m_state->force += f * factor;
  // A negligible force leaves a sleeping body asleep.
  if (!f.fuzzyZero()) m_state->body->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!CheckFinite(torque, "torque") || !m_state || m_isKinematic) return;
  const float dt = runtime().time().fixedDeltaTime;
  btVector3 t = Bt(torque);
  btRigidBody& b = *m_state->body;
  // Force and Impulse are torques by nature and skip this. For the other two, an inverse inertia
  // of 0.5 about an axis turns 4 rad/s^2 into a torque of 8.
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
    // The inertia in world axes turns an angular acceleration into a torque.
    btMatrix3x3 inv = b.getInvInertiaTensorWorld();
    // The determinant is 0 when some axis has no inverse inertia, meaning it cannot be turned. The
    // matrix then has no inverse, and the torque is dropped on all axes.
    if (inv.determinant() != 0)
      t = inv.inverse() * t;
    else
      t.setZero();
  }
  // Comes after the inertia conversion, so VelocityChange gets both scalings and Impulse just this
  // one.
  if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) t /= dt;
  if (!CheckFinite(FromBt(t), "torque")) return;
  m_state->torque += t;
  if (!t.fuzzyZero()) b.activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  // Everything is tested before AddForce runs, so a bad position cannot leave the force applied
  // without its torque.
  if (!CheckFinite(force, "force") || !CheckFinite(position, "force position") || !m_state || m_isKinematic) return;
  AddForce(force, mode);
  // The torque of the force about the centre of mass, in the same mode as the force.
  const Vector3 r = position - worldCenterOfMass();
  Vector3 torque = Vector3::Cross(r, force);
  const float dt = runtime().time().fixedDeltaTime;
  btVector3 t = Bt(torque);
  // Scaled by mass and not by inertia, since this is the lever arm crossed with the actual force;
  // AddTorque would apply the inertia instead. With mass 2, a step of 0.02 s and VelocityChange
  // (0, 0, 1) at offset (1, 0, 0), the force is (0, 0, 100) and the torque (0, -100, 0).
  switch (mode) {
    case ForceMode::Force:
      break;
    case ForceMode::Acceleration:
      t *= m_mass;
      break;
    case ForceMode::Impulse:
      t /= dt;
      break;
    case ForceMode::VelocityChange:
      t *= m_mass / dt;
      break;
  }
  m_state->torque += t;
}

void Rigidbody::AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier)) {
    CheckFinite(Vector3(NAN, 0, 0), "explosion");
    return;
  }
  if (!CheckFinite(position, "explosion position") || !m_state) return;
  const Vector3 centre = worldCenterOfMass();
  // Lowering the source tilts the push upwards. It affects the direction only, as the distance
  // below is measured from the real position.
  Vector3 from = position - Vector3(0, upwardsModifier, 0);
  Vector3 dir = centre - from;
  const float dist = (centre - position).magnitude();
  if (radius > 0 && dist > radius) return;
  // The push fades linearly to zero at the radius: at distance 4 of 10 the factor is 0.6, so 500
  // becomes 300. A radius of 0 or less means no range limit and no fading.
  const float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
  // A source right at the centre of mass gives no direction, so the body is pushed straight up.
  if (dir.sqrMagnitude() < 1e-12f) dir = Vector3::up;
  // The push acts at the centre of mass and so adds no spin. AddForce also turns kinematic bodies
  // away.
  AddForce(dir.normalized() * (force * falloff), mode);
}

void Rigidbody::MovePosition(const Vector3& position) {
  if (!CheckFinite(position, "position")) return;
  if (!m_state) {
    transform()->SetPosition(position);
    return;
  }
  // With a body the move is just a request held in the state, and a later call before it is used
  // replaces it. Without one the transform moves at once.
  m_state->hasMovePosition = true;
  m_state->movePosition = position;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
  if (!Finite(rotation)) {
    CheckFinite(Vector3(NAN, 0, 0), "rotation");
    return;
  }
  if (!m_state) {
    transform()->SetRotation(rotation);
    return;
  }
  m_state->hasMoveRotation = true;
  // Normalised because callers may pass a quaternion that is not of unit length.
  m_state->moveRotation = Quaternion::Normalize(rotation);
}

void Rigidbody::Sleep() {
  if (!m_state || m_isKinematic) return;
  btRigidBody& b = *m_state->body;
  // The velocities are cleared first so that the body does not resume its old motion when it
  // wakes.
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (m_state) m_state->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  // A kinematic body is reported as awake whatever its Bullet activation state, in line with
  // Sleep, which ignores it.
  if (!m_state || m_isKinematic) return false;
  return !m_state->body->isActive();
}

}  // namespace engine
