#pragma once
// The AI traffic of the default scene: a road network on each map's streets (two-lane roads
// between intersection pieces, the lanes in closed loops), the traffic car templates, their
// effects and sounds, the "Road" layer under the lanes, and a road-only navigation mesh per map
// for the cars that drive back to their lanes.

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector3.h"
#include "game/world/TrafficNetwork.h"

namespace engine {
class NavMeshData;
}

class TrafficLaneManager;

namespace content {

/// Layers the traffic uses, named by BuildTraffic.
inline constexpr int kRoadLayer = 10;
inline constexpr int kPlayerLayer = 11;
inline constexpr int kTrafficLayer = 12;

/// A map's streets as a graph: intersections and the straight roads between them.
struct RoadGrid {
  std::vector<engine::Vector3> nodes;       ///< intersection centres, map-local m
  std::vector<std::pair<int, int>> edges;   ///< roads between two nodes
  float halfWidth = 6;                      ///< m, half a road's width; lanes run at half of it
  float y = 0.07f;                          ///< m, height of the lane curves
};

RoadGrid CityRoadGrid();
RoadGrid CoastRoadGrid();

/// The network of `grid` with its lane objects under `parent` (at `origin`, the map's root):
/// each road first (two lanes, one each way), then one intersection piece per node with a lane
/// from every arm to every other arm, each waiting for a clear intersection.
MapTrafficData BuildRoadNetwork(engine::Scene& scene, engine::Transform* parent, engine::Vector3 origin,
                                const RoadGrid& grid);

/// The car templates, effects, sounds and settings of the traffic manager.
void BuildTrafficCars(engine::Scene& scene, TrafficLaneManager& manager);

/// The navigation mesh over the road surface (not the pavements) of a map's "Roads" object.
std::shared_ptr<engine::NavMeshData> BuildRoadNavMesh(engine::SceneObject* map);

/// Names the layers, puts each map's roads on the "Road" layer, fills the scene's traffic
/// manager (networks of "Map1" and "Map2", cars) and adds the maps' navigation meshes. Logged and
/// skipped without a traffic manager.
void BuildTraffic(engine::Scene& scene);

}  // namespace content
