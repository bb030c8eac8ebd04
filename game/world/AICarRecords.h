#pragma once
// The records a traffic car that drives itself keeps (owned by its AICarHandler): the drive-back
// path, the car's driving settings (scene data of the car template may change the defaults) and
// its driving inputs. Speeds in mph where marked, angles in degrees.

#include <optional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMesh.h"

namespace engine {
class Transform;
class WheelCollider;
}  // namespace engine

struct AICarVehicleData {
  std::optional<engine::NavMeshPath> Path;     ///< path to the current waypoint, or none
  std::vector<engine::Vector3> GeneratedPath;  ///< waypoints back to the lane
  int CurPathId = 0;                           ///< current waypoint
  int CornerId = 0;                            ///< current corner of Path
  bool HasReachedDestination = false;          ///< a navigation query failed: the drive back ends
  bool HasPathGenerated = false;               ///< GeneratedPath is valid
  float DistanceToReachWaypoint = 15;          ///< m: a corner this near counts as reached
};

struct AICarVehicleConfig {
  std::vector<engine::Ref<engine::Transform>> WheelTransforms;  ///< visual wheels; the first two steer
  std::vector<engine::Vector3> FrontWheelsInitalRotations;     ///< local Euler angles, captured at setup
  std::vector<engine::Vector3> RearWheelsInitialRotations;
  std::vector<engine::Ref<engine::WheelCollider>> FrontWheels;  ///< steered and driven
  std::vector<engine::Ref<engine::WheelCollider>> RearWheels;   ///< driven
  engine::Vector3 CenterOfMass;    ///< m, added to the body's centre of mass at setup
  float ForwardStiffness = 1;      ///< tyre stiffness before division by Slip
  float SidewaysStiffness = 1;
  float RigidbodyDrag = 0.05f;     ///< 1/s
  float DamageTaken = 0;           ///< not read
  float MaxSteer = 20;             ///< degrees at full steering
  float MaxSpeed = 80;             ///< mph for SpeedPercent = 1
  float SpeedPercentLimitSteer = 0.7f;  ///< steering-limit breakpoint
  float MaxSteerLimit = 0.9f;      ///< lower bound of the steering factor
  float Slip = 1;                  ///< divides both stiffnesses; changes in play
  float Drag = 1;                  ///< multiplies RigidbodyDrag; relaxes back to 1
  float ForceAmount = 5500;        ///< N m, torque scale of motor and brakes
};

struct AICarInputs {
  float InputAcceleration = 0;  ///< -1 to 1
  float InputBrake = 0;         ///< 0 or 1
  float InputHorizontal = 0;    ///< -1 to 1, positive to the right
  float InputVertical = 0;
  float InputNitro = 0;
  bool IsHandbrakeActive = false;
  float Speed = 0;              ///< mph, smoothed forward speed
  float SpeedPercent = 0;       ///< Speed over MaxSpeed, 0 to 1
  float RPMPercent = 0;         ///< WantedRPM over ForceAmount, 0 to 1
  float WantedRPM = 0;          ///< N m of motor torque asked for
  float RaycastHorizontalAdjustment = 0;  ///< steering correction from the obstacle probes
  float RaycastSpeedAdjustment = 0;       ///< speed correction from the obstacle probes
  bool WantToReverse = false;   ///< reversing out of a blockage
  float WantToReverseTimer = 0; ///< s
};
