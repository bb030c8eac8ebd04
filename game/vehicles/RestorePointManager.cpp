/*
 * Finds the child transform closest to a position and moves a vehicle, with its hitched trailer,
 * onto it. RestoreCurrentVehicle ties the steps together: it picks the point from the vehicle's
 * present position, hands the move to PlaceVehicle, then stops both bodies and resets the water
 * state. PlaceVehicle can be used alone, but it leaves velocities as they were. The static calls
 * reach the restore points through Instance, so they find none until Awake has run.
 */
#include "game/vehicles/RestorePointManager.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicles/TrailerController.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/WaterCollisionHandler.h"

namespace {
constexpr const char* kTag = "vehicles";

// Writes the pose to the transform and, where there is one, to the body too, so that physics and
// scene agree at once.
void SetPose(engine::SceneObject& object, const engine::Vector3& position, const engine::Quaternion& rotation) {
  object.transform()->SetPosition(position);
  object.transform()->SetRotation(rotation);
  if (auto* body = object.GetComponent<engine::Rigidbody>()) {
    body->SetPosition(position);
    body->SetRotation(rotation);
  }
}
}  // namespace

void RestorePointManager::Awake() {
  // A second manager leaves the first in place, and its own children are then not searched.
  if (!Instance) Instance = this;
}

engine::Transform* RestorePointManager::GetNearestTransform(const engine::Vector3& inVector) {
  RestorePointManager* manager = Instance.get();
  if (!manager) {
    engine::Log::Warning(kTag, "no restore point manager");
    return nullptr;
  }
  engine::Transform* root = manager->transform();
  engine::Transform* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (int i = 0; i < root->childCount(); ++i) {
    engine::Transform* point = root->GetChild(i);
    // Squared distance gives the same order without a root: an offset of (3, 0, 4) counts as 25
    // and beats one of 36.
    const float distance = (point->position() - inVector).sqrMagnitude();
    // Strictly nearer only: on a tie the earlier child stays.
    if (distance < best) {
      best = distance;
      nearest = point;
    }
  }
  if (!nearest) engine::Log::Warning(kTag, "no restore points");
  return nearest;
}

engine::Transform* RestorePointManager::GetNearestTransform(const engine::Transform* inTransform) {
  if (!inTransform) return nullptr;
  return GetNearestTransform(inTransform->position());
}

// The trailer recorded in the handler's data comes first. If there is none, or it has no body, the
// vehicle's joint decides, and its connected body may be null.
engine::Rigidbody* RestorePointManager::AttachedTrailer(engine::SceneObject& vehicle) {
  if (const VehicleHandler* handler = vehicle.GetComponent<VehicleHandler>()) {
    if (TrailerController* trailer = handler->data.TrailerControl.get())
      if (auto* body = trailer->GetComponent<engine::Rigidbody>()) return body;
  }
  if (const auto* hitch = vehicle.GetComponent<engine::ConfigurableJoint>()) return hitch->connectedBody();
  return nullptr;
}

void RestorePointManager::PlaceVehicle(engine::SceneObject& vehicle, const engine::Vector3& position,
                                       const engine::Quaternion& rotation) {
  engine::Transform* root = vehicle.transform();
  engine::Rigidbody* trailer = AttachedTrailer(vehicle);
  engine::Vector3 trailerAt;
  engine::Quaternion trailerTurn;
  if (trailer) {
    // The trailer's pose in the vehicle's space, before the move.
    const engine::Quaternion inverse = engine::Quaternion::Inverse(root->rotation());
    // Undoing the vehicle's rotation makes the offset independent of its heading. A trailer at
    // (10, 0, -6) behind an unrotated vehicle at (10, 0, 0) gives (0, 0, -6); placing the vehicle
    // at (50, 0, 20) with a half turn about y puts the trailer at (50, 0, 26).
    trailerAt = inverse * (trailer->transform()->position() - root->position());
    trailerTurn = inverse * trailer->transform()->rotation();
  }
  SetPose(vehicle, position, rotation);
  if (trailer) SetPose(*trailer->sceneObject(), position + rotation * trailerAt, rotation * trailerTurn);
}

void RestorePointManager::RestoreCurrentVehicle() {
  VehicleManager* vehicles = VehicleManager::Instance.get();
  VehicleHandler* active = vehicles ? vehicles->activeVehicle.get() : nullptr;
  if (!active) {
    engine::Log::Warning(kTag, "no active vehicle to restore");
    return;
  }
  engine::SceneObject& vehicle = *active->sceneObject();
  engine::Transform* point = GetNearestTransform(vehicle.transform());
  if (!point) return;
  engine::Rigidbody* trailer = AttachedTrailer(vehicle);
  PlaceVehicle(vehicle, point->position(), point->rotation());
  // Either body may be null. Both need stopping, or the old speed would carry on from the new pose
  // and a moving trailer would drag the vehicle along.
  for (engine::Rigidbody* body : {vehicle.GetComponent<engine::Rigidbody>(), trailer}) {
    if (!body) continue;
    body->SetVelocity({});
    body->SetAngularVelocity({});
  }
  // The trigger exit of a teleport comes only with the next physics step; the vehicle is out of
  // the water now.
  if (WaterCollisionHandler* water = vehicle.GetComponent<WaterCollisionHandler>()) water->VehicleResetWaterState();
}
