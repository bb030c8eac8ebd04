#include "game/vehicles/PlayerHandler.h"

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

bool PlayerHandler::CanSpawnAtPosition(const engine::Vector3& Position) {
  return !engine::Physics::CheckSphere(Position, 1.0f, ExitVehicleObstacleLayers);
}

void PlayerHandler::SetSpawnPosition(const engine::Vector3& Position, const engine::Vector3& Forward) {
  trans()->SetPosition(Position);
  if (Forward.sqrMagnitude() > 0) trans()->SetForward(Forward);
}

// Not built yet: the hose has no spray to stop.
void PlayerHandler::ForceDisableHose() {}

// Not built yet: only the flag flips; the hose sound comes with the hose.
void PlayerHandler::ToggleHose() { IsHoseActive = !IsHoseActive; }
