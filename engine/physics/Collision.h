#pragma once
// Contact reports handed to OnCollisionEnter/Stay/Exit. Seen from the receiving side: normals
// point from the other collider towards this one, relativeVelocity is the other body's
// velocity minus this one's, both taken before the step that made the contact.

#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct ContactPoint {
  Vector3 point;            ///< world (m)
  Vector3 normal;           ///< unit, from the other collider towards this one
  float separation = 0.0f;  ///< m, negative when penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

class Collision {
 public:
  /// The other collider, its rigid body (null when static), its object and transform.
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  SceneObject* sceneObject = nullptr;
  Transform* transform = nullptr;
  /// m/s, other minus this, from the velocities before the step.
  Vector3 relativeVelocity;
  /// N s, total impulse the solver applied along the contact normals in the step.
  Vector3 impulse;
  std::vector<ContactPoint> contacts;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  /// The contact at `index`; a default contact when out of range.
  ContactPoint GetContact(int index) const;
};

}  // namespace engine
