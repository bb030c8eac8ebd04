#pragma once
// PlayerHandler: the firefighter on foot. Declared with the members the framework calls; walking,
// the hose and its sounds are not built yet (PlayerHandler.cpp).

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/framework/MonoBase.h"

namespace engine {
class Transform;
}

class PlayerHandler : public MonoBase {
  ENGINE_COMPONENT(PlayerHandler)

 public:
  /// The first-person camera point.
  engine::Ref<engine::Transform> CameraTransform;
  /// Layers whose colliders block stepping out of the vehicle.
  int ExitVehicleObstacleLayers = engine::LayerMasks::kDefaultRaycastLayers;

  PlayerHandler() = default;

  /// No collider of ExitVehicleObstacleLayers within 1 m of `Position`.
  virtual bool CanSpawnAtPosition(const engine::Vector3& Position);
  /// Places the player at `Position`, facing `Forward`.
  virtual void SetSpawnPosition(const engine::Vector3& Position, const engine::Vector3& Forward);
  /// The hose sprays.
  bool IsHoseActive = false;

  /// Switches the hose off at once. Not built yet: does nothing.
  virtual void ForceDisableHose();
  /// Flips the hose on or off. Not built yet: only the flag flips (no sound).
  virtual void ToggleHose();
};
