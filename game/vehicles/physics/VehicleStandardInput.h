#pragma once
// VehicleStandardInput: turns the game's input axes into the four inputs of a vehicle
// controller every frame, choosing between throttle, reverse, brake and a handbrake slide from
// the vehicle's speed, and holding the vehicle still on foot, while a passenger boards and in
// the garage.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/vehicles/physics/VehicleController.h"

namespace Tandrel {

class VehicleStandardInput : public engine::Behaviour {
  ENGINE_COMPONENT(VehicleStandardInput)

 public:
  /// The controller to drive; when empty at enabling, the one on this object.
  engine::Ref<VehicleController> target;

  VehicleStandardInput() = default;

  /// What the inputs become for signed speed v (m/s), steering s, acceleration a (negative =
  /// reverse) and handbrake h, away from the holds.
  struct Inputs {
    float steer = 0.0f;
    float throttle = 0.0f;
    float brake = 0.0f;
    float handbrake = 0.0f;
  };
  static Inputs Drive(float v, float s, float a, float h);

 protected:
  void OnEnable() override;
  void Update() override;
};

}  // namespace Tandrel
