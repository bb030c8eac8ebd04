#pragma once
// A flat test road with the game's vehicle roster and the managers a drive needs: the input
// manager (a test drives through its virtual axes, as the touch controls do) and the vehicle
// manager that spawns and settles the vehicle. One physics step per frame.

#include <cmath>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/Vehicles.h"
#include "game/controls/InputManager.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/physics/VehicleController.h"
#include "tests/support/GameFixture.h"

namespace zindle::test {

class DrivingRig : public GameFixture {
 protected:
  DrivingRig() { frameTime = 0.02; }

  static constexpr float kTile = 200.0f;  // m; long boxes make ray casts miss near their middle

  /// The road: `across` x `along` tiles of 200 m, the first row centred on the origin.
  void Road(engine::Scene& s, int across = 3, int along = 14) {
    for (int i = 0; i < across; ++i)
      for (int j = 0; j < along; ++j) {
        engine::SceneObject* tile = s.CreateObject("road");
        tile->transform()->SetPosition({(static_cast<float>(i) - (across - 1) * 0.5f) * kTile, -0.5f,
                                        static_cast<float>(j) * kTile});
        tile->AddComponent<engine::BoxCollider>()->SetSize({kTile, 1, kTile});
      }
  }

  void BuildRig(int across = 3, int along = 14) {
    Build([&](engine::Scene& s) {
      Road(s, across, along);
      input = s.CreateObject("InputManager")->AddComponent<InputManager>();
      vehicles = s.CreateObject("VehicleManager")->AddComponent<VehicleManager>();
      content::BuildVehicleRoster(s, *vehicles);
    });
    Step(1);
  }

  /// Spawns roster entry `id` a little above the road at (x, z), facing +z, and lets it settle.
  VehicleHandler* Spawn(int id, float x = 0, float z = -60, float settleSeconds = 2) {
    // The old clone leaves first, as it would at the end of the frame a game spawn comes in; a
    // spawn between frames would have the next physics step see both.
    vehicles->HideAllVehicles("test");
    Step(1);
    vehicles->SpawnVehicle(id, {x, 0.3f, z}, engine::Quaternion::identity);
    vehicle = vehicles->activeVehicle.get();
    body = vehicle ? vehicle->myBody.get() : nullptr;
    controller = vehicle ? vehicle->carControl.get() : nullptr;
    Drive(0, 0);
    StepSeconds(settleSeconds);
    return vehicle;
  }

  /// The player's inputs: acceleration (negative reverses or brakes) and steering, -1..1.
  void Drive(float acceleration, float steering) {
    input->SetAxis("Vertical_TouchInput", acceleration);
    input->SetAxis("Horizontal_TouchInput", steering);
  }

  float Speed() const { return controller ? controller->speed() : 0.0f; }
  engine::Vector3 Position() const { return body->position(); }
  /// Degrees of roll (about the vehicle's forward axis) from upright.
  float Roll() const {
    const engine::Transform* t = body->transform();
    const engine::Vector3 right = t->right();
    return std::asin(engine::Mathf::Clamp(right.y, -1.0f, 1.0f)) * engine::Mathf::Rad2Deg;
  }
  /// Degrees between the vehicle's up and the world's.
  float Tilt() const {
    return engine::Vector3::Angle(body->transform()->up(), engine::Vector3::up);
  }
  /// Heading in degrees clockwise from +z, seen from above.
  float Heading() const {
    const engine::Vector3 f = body->transform()->forward();
    return std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg;
  }

  InputManager* input = nullptr;
  VehicleManager* vehicles = nullptr;
  VehicleHandler* vehicle = nullptr;
  engine::Rigidbody* body = nullptr;
  Tandrel::VehicleController* controller = nullptr;
};

}  // namespace zindle::test
