#pragma once
// A bare player vehicle for the water and the safety nets: a box body without gravity (so its
// speed stays what a test sets) with the water handler and the vehicle's hub, made the vehicle
// manager's active vehicle, among the framework's screens. The garage is a recording stand-in,
// so a flooded engine shows as its reset action. One physics step per frame.

#include <functional>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/FrameworkContent.h"
#include "game/vehicles/RestorePointManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/WaterCollisionHandler.h"
#include "tests/support/GameFixture.h"
#include "tests/support/GameRecorders.h"

namespace zindle::test {

class HazardRig : public GameFixture {
 protected:
  HazardRig() { frameTime = 0.02; }

  void BuildScene(const std::function<void(engine::Scene&)>& extra = nullptr) {
    Build([&](engine::Scene& s) {
      fw = content::BuildFramework(s);
      AddRecorder<RecordingGarage>(s, "Garage", fw.managers->transform());
      vehicles = s.CreateObject("Vehicles", fw.managers->transform())->AddComponent<VehicleManager>();
      car = s.CreateObject("car");
      car->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 1.2f, 4});
      body = car->AddComponent<engine::Rigidbody>();
      body->SetUseGravity(false);
      water = car->AddComponent<WaterCollisionHandler>();
      handler = car->AddComponent<VehicleHandler>();
      points = s.CreateObject("RestorePoints")->AddComponent<RestorePointManager>();
      if (extra) extra(s);
    });
    vehicles->activeVehicle = handler;
    Play();
    Step(1);
  }

  void Play() { fw.screens->SetScreen(ScreenManager::ScreenType::Ingame); }

  /// A water volume tagged "Water" from x0 to x1 along x, around the car's path.
  engine::SceneObject* Water(engine::Scene& s, float x0, float x1) {
    engine::SceneObject* o = s.CreateObject("Water");
    o->SetTag("Water");
    o->transform()->SetPosition({(x0 + x1) * 0.5f, 0, 0});
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize({x1 - x0, 40, 10});
    box->SetIsTrigger(true);
    return o;
  }

  engine::SceneObject* Point(engine::Scene& s, engine::Vector3 at, float heading = 0) {
    engine::SceneObject* o = s.CreateObject("Point", points->transform());
    o->transform()->SetPosition(at);
    o->transform()->SetRotation(engine::Quaternion::Euler(0, heading, 0));
    return o;
  }

  /// Puts the car at `at` moving at `velocity`.
  void Place(engine::Vector3 at, engine::Vector3 velocity) {
    car->transform()->SetPosition(at);
    body->SetPosition(at);
    body->SetVelocity(velocity);
  }

  content::FrameworkScene fw;
  VehicleManager* vehicles = nullptr;
  engine::SceneObject* car = nullptr;
  engine::Rigidbody* body = nullptr;
  WaterCollisionHandler* water = nullptr;
  VehicleHandler* handler = nullptr;
  RestorePointManager* points = nullptr;
};

}  // namespace zindle::test
