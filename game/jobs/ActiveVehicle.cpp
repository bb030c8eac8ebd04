/*
 * Looks the active vehicle up in the vehicle manager on every call and caches nothing, so a change
 * of vehicle shows in the next answer.
 */
#include "game/jobs/ActiveVehicle.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/physics/VehicleController.h"

engine::SceneObject* ActiveVehicle::Object() {
  VehicleManager* vehicles = VehicleManager::Instance.get();
  if (!vehicles || !vehicles->hasActiveVehicle()) return nullptr;
  return vehicles->activeVehicle->sceneObject();
}

engine::Transform* ActiveVehicle::Transform() {
  engine::SceneObject* o = Object();
  // Object has already checked the manager and the active vehicle, so one null test is enough.
  return o ? o->transform() : nullptr;
}

engine::Rigidbody* ActiveVehicle::Body() {
  VehicleManager* vehicles = VehicleManager::Instance.get();
  if (!vehicles || !vehicles->hasActiveVehicle()) return nullptr;
  return vehicles->activeVehicle->myBody.get();
}

bool ActiveVehicle::IsBike() {
  VehicleManager* vehicles = VehicleManager::Instance.get();
  // The order matters: activeVehicle is dereferenced only after both tests pass.
  return vehicles && vehicles->hasActiveVehicle() && vehicles->activeVehicle->isBike();
}
