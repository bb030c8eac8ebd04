#include "game/jobs/ActiveVehicle.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicles/VehicleData.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/physics/VehicleController.h"

engine::SceneObject* ActiveVehicle::Object() {
  VehicleManager* vehicles = VehicleManager::Instance.get();
  if (!vehicles || !vehicles->hasActiveVehicle()) return nullptr;
  return vehicles->activeVehicle->sceneObject();
}

engine::Transform* ActiveVehicle::Transform() {
  engine::SceneObject* o = Object();
  return o ? o->transform() : nullptr;
}

engine::Rigidbody* ActiveVehicle::Body() {
  engine::SceneObject* o = Object();
  return o ? o->GetComponentInParent<engine::Rigidbody>() : nullptr;
}

bool ActiveVehicle::IsBike() {
  engine::SceneObject* o = Object();
  if (!o) return false;
  const auto* controller = o->GetComponentInParent<Tandrel::VehicleController>();
  return controller && controller->isBike;
}
