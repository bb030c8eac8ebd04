#pragma once
// ActiveVehicle: what the jobs read of the player's vehicle, in one place: its object, body and
// kind, all through the vehicle manager's active vehicle. Each answers null or false when no
// vehicle is active.

namespace engine {
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine

class ActiveVehicle {
 public:
  static engine::SceneObject* Object();
  static engine::Transform* Transform();
  /// The vehicle's body: on its object, else the nearest one above it.
  static engine::Rigidbody* Body();
  /// The vehicle is a motorbike.
  static bool IsBike();
};
