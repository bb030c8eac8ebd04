#pragma once
// RestorePointManager: the safety net that puts the player's vehicle back on the road. Its
// direct children are the restore points of every map; the reset button, a vehicle lost in the
// water and a garage exit after a mid-air entry put the active vehicle on the nearest one, at
// rest, with its trailer. One in the scene.

#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class RestorePointManager : public MonoBase {
  ENGINE_COMPONENT(RestorePointManager)

 public:
  /// The first instance created.
  static engine::Ref<RestorePointManager> Instance;

  RestorePointManager() = default;

  /// The restore point nearest to `inVector` (straight-line distance; the earlier child on a
  /// tie); null, with a log line, when there is no manager or it has no children.
  static engine::Transform* GetNearestTransform(const engine::Vector3& inVector);
  static engine::Transform* GetNearestTransform(const engine::Transform* inTransform);
  /// The active vehicle onto the nearest restore point's pose, its motion stopped and any water
  /// immersion ended. No vehicle or no restore point: a log line and nothing else.
  static void RestoreCurrentVehicle();

  /// Puts a vehicle's root at a world pose, its body with it, and an attached trailer by the same
  /// move so the hitch keeps its shape. Velocities are the caller's.
  static void PlaceVehicle(engine::SceneObject& vehicle, const engine::Vector3& position,
                           const engine::Quaternion& rotation);
  /// The body of the trailer hitched to `vehicle`, if any.
  static engine::Rigidbody* AttachedTrailer(engine::SceneObject& vehicle);

 protected:
  void Awake() override;
};

inline engine::Ref<RestorePointManager> RestorePointManager::Instance;
