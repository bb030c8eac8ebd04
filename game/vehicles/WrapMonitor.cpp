#include "game/vehicles/WrapMonitor.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/controls/CameraManager.h"
#include "game/framework/feedback/SuperFuntimeFadeScript.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/GarageManager.h"
#include "game/vehicles/RestorePointManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"

namespace {

// The velocity without its part along `outward` when it points out.
engine::Vector3 WithoutOutward(engine::Vector3 v, const engine::Vector3& outward) {
  const float out = engine::Vector3::Dot(v, outward);
  return out > 0 ? v - outward * out : v;
}

}  // namespace

void WrapMonitor::Update() {
  if (GarageManager::inGarage) return;
  // Only in play: while a level loads, the new map's bounds already hold but the vehicle of the
  // last map has not been moved over yet.
  const ScreenManager* screens = screenMan();
  if (!screens || !screens->IsIngame()) return;
  VehicleManager* vehicles = vehMan();
  VehicleHandler* active = vehicles ? vehicles->activeVehicle.get() : nullptr;
  if (!active) return;
  engine::SceneObject* vehicle = active->sceneObject();
  // Every test and target from the position at the start of the frame: past a corner the z move
  // puts x back outside, and the next frame mends it.
  const engine::Vector3 p = vehicle->transform()->position();
  if (p.x < leftX) turnCar(vehicle, leftX + kInset, p.y + kLift, p.z, 90);
  if (p.x > rightX) turnCar(vehicle, rightX - kInset, p.y + kLift, p.z, 270);
  if (p.z < bottomZ) turnCar(vehicle, p.x, p.y + kLift, bottomZ + kInset, 0);
  if (p.z > topZ) turnCar(vehicle, p.x, p.y + kLift, topZ - kInset, 180);
}

void WrapMonitor::turnCar(engine::SceneObject* targetVehicle, float xPos, float yPos, float zPos, float heading) {
  if (!targetVehicle) {
    engine::Log::Warning("vehicles", "wrap: no vehicle to turn");
    return;
  }
  const engine::Quaternion turn = engine::Quaternion::Euler(0, heading, 0);

  CameraManager* cameras = camMan();
  engine::Camera* camera = cameras ? cameras->MainCamera.get() : nullptr;
  engine::Transform* eye = camera ? camera->transform() : nullptr;
  engine::Transform* eyeParent = eye ? eye->parent() : nullptr;
  if (eye) eye->SetParent(targetVehicle->transform(), true);
  RestorePointManager::PlaceVehicle(*targetVehicle, {xPos, yPos, zPos}, turn);
  if (eye) eye->SetParent(eyeParent, true);

  // The vehicle now faces inward; motion back out across the edge would wrap it again at once.
  const engine::Vector3 outward = -(turn * engine::Vector3::forward);
  engine::Rigidbody* trailer = RestorePointManager::AttachedTrailer(*targetVehicle);
  for (engine::Rigidbody* body : {targetVehicle->GetComponent<engine::Rigidbody>(), trailer})
    if (body) body->SetVelocity(WithoutOutward(body->velocity(), outward));
  if (SuperFuntimeFadeScript* fade = SuperFuntimeFadeScript::Instance.get()) fade->startFadeOut();
}

void WrapMonitor::invokable_fadein() {
  if (SuperFuntimeFadeScript* fade = SuperFuntimeFadeScript::Instance.get()) fade->startFadeIn(false);
}
