#pragma once
// VehicleData: the per-vehicle record set in scene data. Only the members the framework reads
// are declared so far; the vehicle roster brings the rest.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}
class TrailerController;

class VehicleData : public engine::Behaviour {
  ENGINE_COMPONENT(VehicleData)

 public:
  engine::Ref<engine::Transform> ExitTransform;             // where the driver steps out
  engine::Ref<engine::Transform> Camera3rdPersonTransform;  // the chase camera's target
  engine::Ref<engine::Behaviour> CarScript;                 // the vehicle's own behaviour
  engine::Ref<TrailerController> TrailerControl;            // the trailer, if any

  VehicleData() = default;
};
