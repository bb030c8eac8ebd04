/*
 * Picks one of three icons from the active vehicle's kind and the wing state, and hides the other
 * two. With no active vehicle, the icons stay as they were.
 */
#include "game/jobs/IconSwitcher.h"

#include "engine/core/SceneObject.h"
#include "game/jobs/GarageManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/WingStateHandler.h"

namespace {
// Only a real change switches an icon, so its enable callbacks do not run every frame.
void Show(engine::SceneObject* icon, bool shown) {
  if (icon && icon->activeSelf() != shown) icon->SetActive(shown);
}
}  // namespace

void IconSwitcher::Update() {
  VehicleManager* vehicles = vehMan();
  const VehicleHandler* active = vehicles ? vehicles->activeVehicle.get() : nullptr;
  if (!active) return;
  const VehicleData* vehicle = &active->data;
  WingStateHandler* wings = WingStateHandler::Instance.get();
  const bool flying = wings && wings->IsWingsDeployed;
  // With the wings out in the garage, the select icon still shows the car or the bike.
  const bool showFlying = isForCarSelect ? flying && !GarageManager::inGarage : !flying;
  Show(iconFlying.get(), showFlying);
  Show(iconCar.get(), !showFlying && !vehicle->isBike);
  Show(icon_Bike.get(), !showFlying && vehicle->isBike);
}
