#pragma once
// VehicleData: the per-vehicle record set in the roster's scene data and copied with each clone
// (Refs inside the vehicle point into the clone). Camera, exit, hose and availability settings
// live here; the vehicle's behaviour reads them through VehicleHandler::data.

#include <string>

#include "engine/core/Ref.h"
#include "game/vehicles/SirenTypes.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine
class SirenHandler;
class TrailerController;
class VehicleHandler;

class VehicleData {
 public:
  std::string BikeName;  // shown in the garage
  std::string myIcon;    // sprite shown with the new-vehicle notice
  bool isBike = false;   // motorbike: lean, rider animation

  // Follow camera.
  float defaultCameraDistance = 6.3f;       // m
  float defaultCameraHeight = 0.98f;        // m
  float heightForSpeedMultiplier = 0.01f;   // m per mph
  float heightForSpeedMultiplierMax = 1;    // m
  float defaultCameraLookheight = 1.8f;     // m

  engine::Ref<TrailerController> TrailerControl;  // the trailer, if any
  /// The vehicle's own behaviour; a roster entry without it counts no mileage.
  engine::Ref<VehicleHandler> CarScript;
  engine::Ref<SirenHandler> Siren;  // siren light flasher, if any
  engine::Ref<engine::Rigidbody> rigidBody;
  engine::Ref<engine::Transform> Camera3rdPersonTransform;
  engine::Ref<engine::Transform> Camera1stPersonTransform;
  engine::Ref<engine::Transform> HoseConnectionPoint;  // where the hose rope starts
  engine::Ref<engine::Transform> ExitTransform;        // where the driver steps out

  // Availability.
  float cashNeededToUse = 0;    // cash price; 0 or less: none
  float MilageNeededToUse = 0;  // total miles needed; 0 or less: none
  int JobsNeededToUse = 0;      // completed jobs needed; 0: none

  float WaterCapacity = 1;  // hose water capacity factor

  /// The siren now sounding.
  SirenTypes activeSirenType = SirenTypes::None;
  /// Counts as available for the new-vehicle notice.
  bool IsUnlocked = false;

  /// This vehicle's miles, stored under "DriveDistance_" and its roster index.
  float Mileage() const { return m_mileage; }
  void SetMileage(float miles) { m_mileage = miles; }

 private:
  float m_mileage = 0;
};
