/*
 * Enters a joint into the physics world on enable, takes it out on disable, and reports setting
 * changes through MarkDirty so the world can rebuild the constraint. The state record is present
 * only while the world holds the joint; without it, setters just store values and the force and
 * torque readings are zero.
 */
#include "engine/physics/Joint.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using namespace detail;

// m_state is left out on purpose: it belongs to the world's entry for the source joint, so the
// copy starts with null and registers itself when enabled.
Joint::Joint(const Joint& other)
    : Behaviour(other),
      m_connectedBody(other.m_connectedBody),
      m_anchor(other.m_anchor),
      m_connectedAnchor(other.m_connectedAnchor),
      m_autoConfigure(other.m_autoConfigure),
      m_axis(other.m_axis),
      m_breakForce(other.m_breakForce),
      m_breakTorque(other.m_breakTorque),
      m_enableCollision(other.m_enableCollision) {}

Joint::~Joint() = default;

void Joint::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::ForComponent(*this)) w->AddJoint(*this);
}
void Joint::OnDisable() {
  if (auto* w = runtime().GetSystem<PhysicsWorld>()) w->RemoveJoint(*this);
}

void Joint::MarkDirty() {
  if (!m_state) return;
  if (auto* w = runtime().GetSystem<PhysicsWorld>()) w->JointChanged(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
  m_connectedBody = body;
  MarkDirty();
}
void Joint::SetAnchor(const Vector3& value) {
  m_anchor = value;
  MarkDirty();
}
void Joint::SetConnectedAnchor(const Vector3& value) {
  m_connectedAnchor = value;
  MarkDirty();
}
void Joint::SetAutoConfigureConnectedAnchor(bool value) {
  m_autoConfigure = value;
  MarkDirty();
}
void Joint::SetAxis(const Vector3& value) {
  m_axis = value;
  MarkDirty();
}
void Joint::SetEnableCollision(bool value) {
  m_enableCollision = value;
  MarkDirty();
}

Vector3 Joint::currentForce() const {
  // A joint can have a state but no constraint, so both are checked before the feedback is read.
  if (!m_state || !m_state->constraint) return Vector3();
  return FromBt(m_state->feedback.m_appliedForceBodyA);
}

Vector3 Joint::currentTorque() const {
  if (!m_state || !m_state->constraint) return Vector3();
  // The torque comes from the state's AnchorTorque, not straight from the solver feedback as the
  // force does, because it is reported about the anchor.
  return FromBt(m_state->AnchorTorque());
}

}  // namespace engine
