#pragma once
// TrafficLaneManager: the scene's AI traffic. Declared with the members the framework calls;
// lanes, spawning and despawning come with the traffic's own work.

#include <algorithm>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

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
  virtual void SetActiveMap(int /*MapID*/) {}
  /// Removes every traffic vehicle. Not built yet: only the count is reset.
  virtual void DespawnAllTraffic() { TotalAIVehicles = 0; }
  virtual void ClearMonitoredTransforms() { monitoredTransforms.clear(); }
  virtual void AddMonitoredTransform(engine::Transform* InTransform) {
    if (InTransform && std::find(monitoredTransforms.begin(), monitoredTransforms.end(), InTransform) == monitoredTransforms.end())
      monitoredTransforms.emplace_back(InTransform);
  }
  virtual void RemoveMonitoredTransform(engine::Transform* InTransform) {
    std::erase_if(monitoredTransforms, [&](const engine::Ref<engine::Transform>& t) { return t.get() == InTransform; });
  }
  /// Spawns one traffic vehicle (-1: any road and lane). Not built yet: spawns nothing.
  virtual void SpawnRandomTrafficVehicle(int /*ForceRoad*/, int /*ForceLane*/) {}

 protected:
  void Awake() override {
    if (!Instance) Instance = this;
  }
};

inline engine::Ref<TrafficLaneManager> TrafficLaneManager::Instance;
