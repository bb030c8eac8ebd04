#pragma once
// Private to engine/physics: the Bullet side of the world, shared by its .cpp files only.
// Nothing outside engine/physics includes this header.

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
class Collider;
class Rigidbody;
class Joint;
class WheelCollider;
}  // namespace engine

namespace engine::detail {

/// World pose of a transform; a root's local values are its world values, read without the
/// matrix.
inline void WorldPose(const Transform& t, Vector3& position, Quaternion& rotation) {
  if (t.parent()) {
    position = t.position();
    rotation = t.rotation();
  } else {
    position = t.localPosition();
    rotation = t.localRotation();
  }
}

/// The same floats bit for bit: a remembered result stands for its computation only then.
inline bool SameBits(const float* a, const float* b, int n) {
  for (int i = 0; i < n; ++i)
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
  return true;
}

static_assert(sizeof(Vector3) == 3 * sizeof(float), "Vector3s side by side are floats side by side");

inline btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion Bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline Quaternion FromBt(const btQuaternion& q) {
  Quaternion r;
  r.x = q.x();
  r.y = q.y();
  r.z = q.z();
  r.w = q.w();
  return r;
}

// Tags in btCollisionObject::getUserIndex().
constexpr int kBodyObject = 1;
constexpr int kColliderObject = 2;
// Broadphase groups. Solids that never move on their own (static colliders, kinematic bodies)
// leave each other out by their masks, so that the broadphase drops those pairs on what it holds
// already; everything else is decided by PhysicsWorld::Impl::AllowPair.
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kGroupTrigger = btBroadphaseProxy::SensorTrigger;
constexpr int kMaskAll = btBroadphaseProxy::AllFilter;
constexpr int kMaskInert = btBroadphaseProxy::AllFilter ^ (kGroupStatic | kGroupKinematic);

struct BodyState;
struct JointState;

struct ColliderState {
  Collider* collider = nullptr;
  Transform* transform = nullptr;  // the collider's, cached
  PhysicsWorld::Impl* world = nullptr;
  bool isWheel = false;
  BodyState* owner = nullptr;  // null: static
  // Storage before the shape that reads it, so that the shape is destroyed first.
  std::unique_ptr<btTriangleMesh> triangles;             // storage of an exact mesh
  std::vector<float> heights;                            // storage of a height field
  std::unique_ptr<btCollisionShape> shape;               // null: not usable (or a wheel)
  btTransform shapeOffset = btTransform::getIdentity();  // shape frame in the collider's frame
  std::unique_ptr<btCollisionObject> object;             // own object: static collider or trigger
  bool shapeDirty = true;
  bool needsOwnObject = false;
  // Last pose seen, to tell game moves from our own write-back.
  Vector3 lastPosition, lastScale;
  Quaternion lastRotation;
};

struct BodyState {
  Rigidbody* rb = nullptr;
  Transform* transform = nullptr;  // the body's, cached
  PhysicsWorld::Impl* world = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<ColliderState*> attached;  // every collider moving with this body, wheels too
  std::vector<ColliderState*> solids;    // compound child index -> collider
  // Of the attached, refreshed by each flush so that a step need not look at every collider:
  std::vector<ColliderState*> riding;   // the triggers, which have objects of their own
  std::vector<WheelCollider*> wheels;
  bool compoundDirty = true;
  Vector3 com{0, 0, 0};  // centre of mass in the object's rigid frame
  Vector3 lastPosition;
  Quaternion lastRotation;
  Vector3 preStepVelocity{0, 0, 0};
  btVector3 force{0, 0, 0}, torque{0, 0, 0};  // applied in the next step
  bool hasMovePosition = false, hasMoveRotation = false;
  Vector3 movePosition;
  Quaternion moveRotation;
  bool kinematic = false;  // the body's flag as the world last took it (steps read it here)

  /// Object pose -> Bullet transform (centre of mass frame).
  btTransform ComTransform(const Vector3& position, const Quaternion& rotation) const;
  void ObjectPose(Vector3& position, Quaternion& rotation) const;

  // The last conversion each way between the body's basis and the object's rotation: bodies
  // mostly keep their rotation from one call to the next, so the answer is mostly at hand. NaN
  // until the first, so that nothing matches it.
  mutable btMatrix3x3 basisSeen{NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};
  mutable Quaternion rotationOfBasisSeen;
  mutable btQuaternion rotationSeen{NAN, NAN, NAN, NAN};
  mutable btMatrix3x3 basisOfRotationSeen;
  // The last sprung-mass split of the wheels under this body, kept while its inputs stay.
  std::vector<Vector3> sprungPoints;
  Vector3 sprungCom;
  float sprungMass = -1.0f;
  std::vector<float> sprungMasses;
};

struct JointState {
  /// Torque the joint transmits about its anchor (N m): the feedback is about the centre of
  /// mass, where the anchor force adds its own lever.
  btVector3 AnchorTorque() const {
    if (!constraint) return btVector3(0, 0, 0);
    const btRigidBody& a = constraint->getRigidBodyA();
    const auto* c = static_cast<const btGeneric6DofSpring2Constraint*>(constraint.get());
    const btVector3 r = c->getCalculatedTransformA().getOrigin() - a.getCenterOfMassPosition();
    return feedback.m_appliedTorqueBodyA - r.cross(feedback.m_appliedForceBodyA);
  }

  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  btJointFeedback feedback;
  BodyState* a = nullptr;
  BodyState* b = nullptr;
  bool dirty = true;
  bool broken = false;
  bool warned = false;
};

}  // namespace engine::detail
