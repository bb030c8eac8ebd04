#include "game/vehicles/physics/VehicleStandardInput.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/jobs/ControllerStopTimer.h"
#include "game/jobs/GarageManager.h"

using engine::Mathf;

namespace Tandrel {

void VehicleStandardInput::OnEnable() {
  if (!target) target = GetComponent<VehicleController>();
}

void VehicleStandardInput::Update() {
  VehicleController* controller = target;
  if (!controller) return;

  // A scene without a game manager (a test rig, a tool scene) drives as in vehicle mode.
  const GameManager* gm = GameManager::Instance;
  if (gm && !gm->IsInVehicleMode) {
    // No throttle either: against a full brake it would still creep the vehicle along.
    controller->throttleInput = 0.0f;
    controller->brakeInput = 1.0f;
    controller->handbrakeInput = 1.0f;
    return;
  }
  if (ControllerStopTimer::DoStopController() || GarageManager::inGarage) {
    controller->throttleInput = 0.0f;
    controller->brakeInput = 1.0f;
    controller->handbrakeInput = 1.0f;
    // The front wheels stand slightly turned on the garage's turntable.
    if (GarageManager::inGarage) controller->steerInput = 0.14f;
    return;
  }

  float s = 0.0f, a = 0.0f, h = 0.0f;
  if (InputManager* input = InputManager::Instance) {
    s = input->GetHorizontalTurn(InputManager::MovementType::Both);
    a = input->GetAcceleration(InputManager::MovementType::Both);
    h = input->GetHandbrake();
  }
  const Inputs in = Drive(controller->speed(), s, a, h);
  controller->steerInput = in.steer;
  controller->throttleInput = in.throttle;
  controller->brakeInput = in.brake;
  controller->handbrakeInput = in.handbrake;
}

VehicleStandardInput::Inputs VehicleStandardInput::Drive(float v, float s, float a, float h) {
  Inputs in;
  in.steer = s;
  bool handbrakeFromTable = false;
  if (v <= -1.0f) {
    // Reversing: forward input brakes, coasting costs a light brake.
    if (a > 0.0f)
      in.brake = Mathf::Abs(a);
    else if (a < 0.0f)
      in.throttle = a;
    else
      in.brake = 0.1f;
  } else if (v < 1.0f) {
    in.throttle = a;
  } else if (a > 0.0f) {
    in.throttle = a;
  } else if (a == 0.0f) {
    if (h > 0.0f) {
      in.handbrake = h;
      handbrakeFromTable = true;
    } else {
      in.brake = 0.1f;
    }
  } else if (Mathf::Abs(s) > 0.1f && v >= 10.0f) {
    // Reverse input at speed with the wheel turned: a handbrake slide instead of braking.
    in.handbrake = Mathf::Abs(a);
    handbrakeFromTable = true;
  } else {
    in.brake = Mathf::Abs(a);
  }
  if (!handbrakeFromTable && h != 0.0f) in.handbrake = h;
  return in;
}

}  // namespace Tandrel
