#pragma once
// PlayerHandler: the firefighter on foot. Declared with the members the framework calls.

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"
#include "game/framework/MonoBase.h"

class PlayerHandler : public MonoBase {
  ENGINE_COMPONENT(PlayerHandler)

 public:
  /// The first-person camera point.
  engine::Ref<engine::Transform> CameraTransform;
  /// Layers whose colliders block stepping out of the vehicle.
  int ExitVehicleObstacleLayers = engine::LayerMasks::kDefaultRaycastLayers;

  PlayerHandler() = default;

  /// No collider of ExitVehicleObstacleLayers within 1 m of `Position`.
  virtual bool CanSpawnAtPosition(const engine::Vector3& Position) {
    return !engine::Physics::CheckSphere(Position, 1.0f, ExitVehicleObstacleLayers);
  }
  /// Places the player at `Position`, facing `Forward`.
  virtual void SetSpawnPosition(const engine::Vector3& Position, const engine::Vector3& Forward) {
    trans()->SetPosition(Position);
    if (Forward.sqrMagnitude() > 0) trans()->SetForward(Forward);
  }
  /// The hose sprays.
  bool IsHoseActive = false;

  /// Switches the hose off at once. Not built yet: does nothing.
  virtual void ForceDisableHose() {}
  /// Flips the hose on or off. Not built yet: only the flag flips (no sound).
  virtual void ToggleHose() { IsHoseActive = !IsHoseActive; }
};
