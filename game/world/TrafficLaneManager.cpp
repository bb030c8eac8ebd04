#include "game/world/TrafficLaneManager.h"

#include <algorithm>

#include "engine/core/Transform.h"

engine::Ref<TrafficLaneManager> TrafficLaneManager::Instance;

void TrafficLaneManager::Awake() {
  if (!Instance) Instance = this;
}

// Not built yet: there are no road networks to choose from.
void TrafficLaneManager::SetActiveMap(int /*MapID*/) {}

// Not built yet: no traffic vehicle exists, so only the count is reset.
void TrafficLaneManager::DespawnAllTraffic() { TotalAIVehicles = 0; }

void TrafficLaneManager::ClearMonitoredTransforms() { monitoredTransforms.clear(); }

void TrafficLaneManager::AddMonitoredTransform(engine::Transform* InTransform) {
  if (InTransform && std::find(monitoredTransforms.begin(), monitoredTransforms.end(), InTransform) == monitoredTransforms.end())
    monitoredTransforms.emplace_back(InTransform);
}

void TrafficLaneManager::RemoveMonitoredTransform(engine::Transform* InTransform) {
  std::erase_if(monitoredTransforms, [&](const engine::Ref<engine::Transform>& t) { return t.get() == InTransform; });
}

// Not built yet: there are no lanes to spawn on.
void TrafficLaneManager::SpawnRandomTrafficVehicle(int /*ForceRoad*/, int /*ForceLane*/) {}
