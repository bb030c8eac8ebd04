#pragma once
// A test car built from primitives: a 1,200 kg box body on four wheel colliders with a vehicle
// controller, on a flat static box road. The controller is stepped as the game's suspension
// component steps it: switched off at its first physics step, then driven through its public
// hooks.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/jobs/ControllerStopTimer.h"
#include "game/jobs/GarageManager.h"
#include "game/vehicles/WingStateHandler.h"
#include "game/vehicles/physics/VehicleController.h"
#include "tests/support/SceneFixture.h"

namespace zindle::test {

/// Steps a controller through PublicFixedUpdate and PublicUpdate, as the suspension component does.
class ControllerStepper : public engine::Behaviour {
  ENGINE_COMPONENT(ControllerStepper)

 public:
  engine::Ref<Tandrel::VehicleController> controller;

  ControllerStepper() = default;

 protected:
  void FixedUpdate() override {
    if (!controller) return;
    if (controller->enabled()) controller->SetEnabled(false);
    controller->PublicFixedUpdate();
  }
  void Update() override {
    if (controller && !controller->enabled()) controller->PublicUpdate();
  }
};

/// Shape of the test car; tests change what they need before Car().
struct CarSpec {
  float mass = 1200.0f;        // kg
  float halfTrack = 0.75f;     // m
  float halfWheelbase = 1.25f; // m
  float radius = 0.32f;        // m
  float travel = 0.2f;         // m
  engine::JointSpring spring{40000.0f, 4000.0f, 0.5f};
  float startHeight = 0.45f;   // m of the body origin above the road
  bool frontDrive = false;
  bool rearDrive = true;
  bool stepper = true;         // drive through ControllerStepper; off: the controller's own callbacks
  engine::Quaternion roadTilt = engine::Quaternion::identity;
  int roadTiles = 1;           // 200 m each, from z = -100 on
};

class VehicleRigFixture : public SceneFixture {
 protected:
  VehicleRigFixture() { frameTime = 0.02; }  // one physics step per frame

  void TearDown() override {
    SceneFixture::TearDown();
    // Statics outlive the scene; the next test starts clean.
    GarageManager::inGarage = false;
    ControllerStopTimer::self = nullptr;
    WingStateHandler::Instance = nullptr;
  }

  /// Builds road and car; `configure` runs on the controller before the scene starts.
  void Car(const CarSpec& spec = CarSpec(),
           const std::function<void(Tandrel::VehicleController&)>& configure = nullptr,
           const std::function<void(engine::Scene&)>& extra = nullptr) {
    Build([&](engine::Scene& s) {
      // Tiles of 200 m: the engine's ray casts miss long boxes near their middle.
      road = s.CreateObject("road");
      road->transform()->SetRotation(spec.roadTilt);
      for (int t = 0; t < spec.roadTiles; ++t) {
        engine::SceneObject* tile = s.CreateObject("road" + std::to_string(t), road->transform());
        tile->transform()->SetLocalPosition(engine::Vector3(0, -0.5f, 200.0f * static_cast<float>(t)));
        tile->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(40, 1, 200));
      }

      engine::SceneObject* car = s.CreateObject("car");
      car->transform()->SetRotation(spec.roadTilt);
      car->transform()->SetPosition(spec.roadTilt * engine::Vector3(0, spec.startHeight, 0));
      auto* shell = car->AddComponent<engine::BoxCollider>();
      shell->SetSize(engine::Vector3(1.7f, 0.5f, 4.0f));
      shell->SetCenter(engine::Vector3(0, 0.4f, 0));
      body = car->AddComponent<engine::Rigidbody>();
      body->SetMass(spec.mass);
      controller = car->AddComponent<Tandrel::VehicleController>();
      const float xs[] = {-spec.halfTrack, spec.halfTrack, -spec.halfTrack, spec.halfTrack};
      const float zs[] = {spec.halfWheelbase, spec.halfWheelbase, -spec.halfWheelbase, -spec.halfWheelbase};
      for (int i = 0; i < 4; ++i) {
        engine::SceneObject* w = s.CreateObject("wheel" + std::to_string(i), car->transform());
        w->transform()->SetLocalPosition(engine::Vector3(xs[i], 0, zs[i]));
        auto* wc = w->AddComponent<engine::WheelCollider>();
        wc->radius = spec.radius;
        wc->suspensionDistance = spec.travel;
        wc->suspensionSpring = spec.spring;
        Tandrel::VehicleController::Wheel wheel;
        wheel.wheelCollider = wc;
        const bool front = i < 2;
        wheel.steer = front;
        wheel.drive = front ? spec.frontDrive : spec.rearDrive;
        wheel.handbrake = !front;
        controller->wheels.push_back(wheel);
      }
      if (configure) configure(*controller);
      if (spec.stepper) car->AddComponent<ControllerStepper>()->controller = controller;
      if (extra) extra(s);
    });
  }

  /// Sets the car's inputs.
  void Inputs(float throttle, float brake = 0.0f, float steer = 0.0f, float handbrake = 0.0f) {
    controller->throttleInput = throttle;
    controller->brakeInput = brake;
    controller->steerInput = steer;
    controller->handbrakeInput = handbrake;
  }

  const Tandrel::VehicleController::WheelData& wheel(int i) const {
    return controller->wheelData()[static_cast<std::size_t>(i)];
  }

  engine::SceneObject* road = nullptr;
  engine::Rigidbody* body = nullptr;
  Tandrel::VehicleController* controller = nullptr;
};

}  // namespace zindle::test
