#pragma once
// TrafficLaneManager: the scene's AI traffic. Declared with the members the framework calls;
// lanes, spawning and despawning are not built yet (TrafficLaneManager.cpp).

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

class TrafficLaneManager : public engine::Behaviour {
  ENGINE_COMPONENT(TrafficLaneManager)

 public:
  static engine::Ref<TrafficLaneManager> Instance;

  /// Traffic vehicles alive now.
  int TotalAIVehicles = 0;
  /// Transforms the traffic follows (the active vehicle, the walking player's camera).
  std::vector<engine::Ref<engine::Transform>> monitoredTransforms;

  TrafficLaneManager() = default;

  // Virtual so tests can stand in for the traffic.
  /// Selects the road network of map `MapID`. Not built yet: does nothing.
  virtual void SetActiveMap(int MapID);
  /// Removes every traffic vehicle. Not built yet: only the count is reset.
  virtual void DespawnAllTraffic();
  virtual void ClearMonitoredTransforms();
  /// Adds `InTransform` once; null is ignored.
  virtual void AddMonitoredTransform(engine::Transform* InTransform);
  virtual void RemoveMonitoredTransform(engine::Transform* InTransform);
  /// Spawns one traffic vehicle (-1: any road and lane). Not built yet: spawns nothing.
  virtual void SpawnRandomTrafficVehicle(int ForceRoad, int ForceLane);

 protected:
  void Awake() override;
};
