#pragma once
// VehicleData: the per-vehicle record set in scene data. Only the members the framework reads
// are declared so far; the vehicle roster brings the rest.

#include <string>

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
  float WaterCapacity = 1;                                  // hose water capacity factor
  std::string BikeName;                                     // shown in the garage
  bool isBike = false;                                      // a motorbike
  float MilageNeededToUse = 0;                              // total miles needed; 0 or less: none
  int JobsNeededToUse = 0;                                  // completed jobs needed; 0: none

  VehicleData() = default;

  /// This vehicle's miles.
  float Mileage() const { return m_mileage; }
  void SetMileage(float miles) { m_mileage = miles; }

 private:
  float m_mileage = 0;
};
