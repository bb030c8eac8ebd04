#pragma once
// The records of a traffic network: maps, roads, lanes and successor links (authored with the
// scene; only the fields marked "run-time" change in play), and a car's slot on a lane. Plain
// data, owned by the list that holds them: the networks by TrafficLaneManager::TrafficData, the
// slots by their lane. Positions are world metres, times seconds.

#include <vector>

#include "engine/core/Ref.h"
#include "game/world/TrafficEnums.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class LaneBezierHandler;

/// A successor lane: lane LaneID of road RoadID of the active map.
struct JointLaneData {
  int RoadID = 0;
  int LaneID = 0;
};

/// A car's slot on a lane.
struct AIVehicleLaneData {
  AIVehicleLaneData() = default;
  AIVehicleLaneData(int InVehicleID, float InVehicleProgress, float InVehicleSpeed, int InCalculationMode)
      : VehicleID(InVehicleID), VehicleProgress(InVehicleProgress), VehicleSpeed(InVehicleSpeed),
        CalculationMode(InCalculationMode) {}

  int VehicleID = 0;                 ///< index in TrafficLaneManager::CarObjects
  float VehicleProgress = 0;         ///< curve parameter along the lane, 0 to 1
  float VehicleSpeed = 0;            ///< share of full lane speed, 0 to 1
  int CalculationMode = 0;           ///< detail level 0 (near) to 3 (far); 4 = not classified yet
  float TimeUntilNextProgressCheck = 0;   ///< s until the next blockage check
  float TimeUntilNextDistanceCheck = 0;   ///< s until the next detail-level check
  float TimeUntilHornCanBeUsedAgain = 0;  ///< s of horn cool-down
  TrafficBlockage LastBlockageReason = TrafficBlockage::None;
};

struct TrafficLaneData {
  engine::Ref<engine::Transform> StartLane;  ///< not read in play
  engine::Ref<engine::Transform> EndLane;    ///< not read in play
  engine::Ref<LaneBezierHandler> Bezier;     ///< the lane curve
  int JointLaneCount = 0;                    ///< successor links in use
  int RoadID = 0;                            ///< the road that owns this lane
  /// On an intersection piece: enter only when every other lane of the piece (but those marked
  /// DontWaitForThisLane) is empty.
  bool WaitForClearIntersection = false;
  /// On an intersection piece: ignores the lanes that wait for a clear intersection, as they ignore it.
  bool DontWaitForThisLane = false;
  std::vector<JointLaneData> JointLanes;

  // Run-time
  int TotalActiveAIVehicles = 0;    ///< entries in ActiveAIVehicles
  int TotalInactiveAIVehicles = 0;  ///< zeroed with the lane; nothing else uses it
  std::vector<AIVehicleLaneData> ActiveAIVehicles;  ///< in the order they joined
};

struct TrafficRoadData {
  engine::Ref<engine::SceneObject> RoadObj;  ///< the road piece (not read in play)
  int LaneCount = 0;        ///< lanes the movement step and the spawner use
  int IntersectionID = -1;  ///< -1 an ordinary road; else the intersection this piece belongs to
  bool RoadClosed = false;  ///< run-time: accepts no car from a predecessor
  std::vector<TrafficLaneData> Lanes;
};

struct MapTrafficData {
  int RoadCount = 0;  ///< roads the passes and the spawner use (the first RoadCount)
  std::vector<TrafficRoadData> RoadData;
};
