#pragma once
// The lane manager's record of one spawned traffic car (TrafficLaneManager::CarObjects) and one
// pooled collision spark.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class AudioSource;
class ParticleSystem;
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine

class AICarHandler;

struct VehicleTrafficData {
  VehicleTrafficData() = default;
  VehicleTrafficData(engine::SceneObject* InVehicleObj, std::vector<engine::Ref<engine::Transform>> InWheels,
                     engine::AudioSource* InHornAudio, engine::Rigidbody* InRigidbody, AICarHandler* InCarHandler);

  engine::Ref<engine::SceneObject> VehicleObj;
  engine::Ref<engine::Rigidbody> VehicleRigidbody;
  std::vector<engine::Ref<engine::Transform>> Wheels;  ///< visual wheels, spun in detail level 0
  engine::Ref<engine::AudioSource> HornAudio;
  float Speed = 0;              ///< copy of the slot's VehicleSpeed
  float FleeWhenHitChance = 0;  ///< authored; nothing reads it
  float TimeSinceLastValidRaycast = 0;  ///< s since the last ground ray that hit
  engine::Vector3 RaycastUpVector{0, 1, 0};  ///< road normal of the last hit
  float LastYPoint = 0;         ///< m, smoothed road height of the placement
  float RaycastYPoint = 0;      ///< m, height of the last hit
  float LastYBezierPos = 0;     ///< m, curve height at the last alignment
  engine::Vector3 LastTargetPosition;        ///< where the car is placed on its lane
  engine::Vector3 LaneChangePositionOffset;  ///< added while IsChangingLane
  engine::Ref<AICarHandler> CarHandler;
  bool IsOnRoad = true;                  ///< kinematic on its lane; false: a physics car off it
  bool IsChangingLane = false;           ///< nothing sets it
  bool IsAllowedOffRoadMovement = false; ///< nothing sets it to true
};

/// One pooled collision-spark effect.
struct SparkData {
  SparkData() = default;
  /// Takes the effect's particle system and stops it with its children.
  explicit SparkData(engine::SceneObject* InObj);

  engine::Ref<engine::SceneObject> Obj;
  engine::Ref<engine::ParticleSystem> Particle;
};
