#pragma once
// Joint: ties the rigid body on this object to `connectedBody` (or to the world when null).
// Anchors are in each body's object space. The joint breaks when the force (N) or torque
// (N m) it needs in a step exceeds breakForce or breakTorque (infinity: never); it then calls
// OnJointBreak(breakForce) on the behaviours of its object and destroys itself.

#include <limits>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class Rigidbody;

namespace detail {
struct JointState;
}

class Joint : public Behaviour {
 public:
  ~Joint() override;

  Rigidbody* connectedBody() const { return m_connectedBody.get(); }
  void SetConnectedBody(Rigidbody* body);
  /// Object space of this body (m).
  const Vector3& anchor() const { return m_anchor; }
  void SetAnchor(const Vector3& value);
  /// Object space of the connected body, or world space without one.
  const Vector3& connectedAnchor() const { return m_connectedAnchor; }
  void SetConnectedAnchor(const Vector3& value);
  /// On: the connected anchor is placed where the anchor is when the joint is made.
  bool autoConfigureConnectedAnchor() const { return m_autoConfigure; }
  void SetAutoConfigureConnectedAnchor(bool value);
  /// Primary joint axis in object space.
  const Vector3& axis() const { return m_axis; }
  void SetAxis(const Vector3& value);
  /// N; infinity never breaks.
  float breakForce() const { return m_breakForce; }
  void SetBreakForce(float value) { m_breakForce = value; }
  /// N m; infinity never breaks.
  float breakTorque() const { return m_breakTorque; }
  void SetBreakTorque(float value) { m_breakTorque = value; }
  /// Whether the two bodies still collide with each other.
  bool enableCollision() const { return m_enableCollision; }
  void SetEnableCollision(bool value);
  /// Force the joint applied to this body in the last step (N), and the torque it carried
  /// about its anchor (N m).
  Vector3 currentForce() const;
  Vector3 currentTorque() const;

  // Used by the physics world.
  detail::JointState* state() const { return m_state; }
  void SetState(detail::JointState* state) { m_state = state; }
  /// Settings changed: the constraint is rebuilt before the next step.
  void MarkDirty();

 protected:
  Joint() = default;
  Joint(const Joint& other);

  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<Rigidbody> m_connectedBody;
  Vector3 m_anchor{0, 0, 0};
  Vector3 m_connectedAnchor{0, 0, 0};
  bool m_autoConfigure = true;
  Vector3 m_axis{1, 0, 0};
  float m_breakForce = std::numeric_limits<float>::infinity();
  float m_breakTorque = std::numeric_limits<float>::infinity();
  bool m_enableCollision = false;
  detail::JointState* m_state = nullptr;  // owned by the world while enabled
};

}  // namespace engine
