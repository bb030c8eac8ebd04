#pragma once
// Small traffic scenes for the world tests: a flat road ground, the traffic manager with the
// default scene's car templates, and straight lanes put together by hand.

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/MeshCollider.h"
#include "game/content/Traffic.h"
#include "game/world/LaneBezierHandler.h"
#include "game/world/TrafficLaneManager.h"

namespace zindle::test {

/// Runs a test's code inside a frame's Update, where the game calls the traffic from.
class CallInUpdate : public engine::Behaviour {
  ENGINE_COMPONENT(CallInUpdate)
 public:
  std::function<void()> next;
  void Update() override {
    if (!next) return;
    auto call = std::move(next);
    next = nullptr;
    call();
  }
};

inline void NameTrafficLayers() {
  engine::Layers::SetName(content::kRoadLayer, "Road");
  engine::Layers::SetName(content::kPlayerLayer, "Player");
  engine::Layers::SetName(content::kTrafficLayer, "Traffic");
}

/// A flat square of road at height 0, `size` m across, centred on the origin: triangles, as the
/// maps' roads are (rays against a box this large lose their precision).
inline engine::SceneObject* BuildRoadGround(engine::Scene& s, float size) {
  NameTrafficLayers();
  engine::SceneObject* ground = s.CreateObject("RoadGround");
  ground->SetLayer(content::kRoadLayer);
  auto mesh = std::make_shared<engine::CollisionMesh>();
  const float h = size * 0.5f;
  mesh->vertices = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
  mesh->triangles = {0, 1, 2, 0, 2, 3};
  ground->AddComponent<engine::MeshCollider>()->SetSharedMesh(std::move(mesh));
  return ground;
}

/// The manager with the default scene's cars and effects and one empty network (map 0).
inline TrafficLaneManager* BuildTrafficManager(engine::Scene& s) {
  TrafficLaneManager* manager = s.CreateObject("TrafficLaneManager")->AddComponent<TrafficLaneManager>();
  content::BuildTrafficCars(s, *manager);
  manager->TrafficData.emplace_back();
  return manager;
}

/// Appends an empty road to map 0 (an intersection piece when `intersectionId` is 0 or more).
inline int AddRoad(TrafficLaneManager& manager, int intersectionId = -1) {
  MapTrafficData& map = manager.TrafficData[0];
  TrafficRoadData road;
  road.IntersectionID = intersectionId;
  map.RoadData.push_back(std::move(road));
  map.RoadCount = static_cast<int>(map.RoadData.size());
  return map.RoadCount - 1;
}

/// Appends a straight lane from `from` to `to` to road `roadId` (control points on the line, so
/// it measures nine tenths of its length); returns the lane id.
inline int AddLane(engine::Scene& s, TrafficLaneManager& manager, int roadId, engine::Vector3 from,
                   engine::Vector3 to) {
  TrafficRoadData& road = manager.TrafficData[0].RoadData[static_cast<std::size_t>(roadId)];
  engine::SceneObject* start = s.CreateObject("Lane_" + std::to_string(roadId) + "_" + std::to_string(road.Lanes.size()));
  start->transform()->SetPosition(from);
  engine::SceneObject* end = s.CreateObject("End", start->transform());
  end->transform()->SetPosition(to);
  auto* curve = start->AddComponent<LaneBezierHandler>();
  curve->IsStartPoint = true;
  curve->EndPoint = end->transform();
  for (float f : {1.0f / 3, 2.0f / 3}) {
    engine::SceneObject* point = s.CreateObject("Bezier", start->transform());
    point->transform()->SetPosition(engine::Vector3::Lerp(from, to, f));
    curve->BezierPoints.emplace_back(point->transform());
  }
  curve->UpdateCachedPoints();
  curve->CachedDir.fill(engine::Quaternion::LookRotation(to - from));
  TrafficLaneData lane;
  lane.Bezier = curve;
  lane.RoadID = roadId;
  road.Lanes.push_back(std::move(lane));
  road.LaneCount = static_cast<int>(road.Lanes.size());
  return road.LaneCount - 1;
}

/// A road of one straight lane; returns the road id.
inline int AddStraightRoad(engine::Scene& s, TrafficLaneManager& manager, engine::Vector3 from, engine::Vector3 to,
                           int intersectionId = -1) {
  const int id = AddRoad(manager, intersectionId);
  AddLane(s, manager, id, from, to);
  return id;
}

/// Makes lane `toLane` of road `toRoad` a successor of lane 0 of road `fromRoad`.
inline void LinkRoads(TrafficLaneManager& manager, int fromRoad, int toRoad, int toLane = 0) {
  TrafficLaneData& lane = manager.TrafficData[0].RoadData[static_cast<std::size_t>(fromRoad)].Lanes[0];
  lane.JointLanes.push_back({toRoad, toLane});
  lane.JointLaneCount = static_cast<int>(lane.JointLanes.size());
}

inline TrafficLaneData& LaneOf(TrafficLaneManager& manager, int road, int lane = 0) {
  return manager.TrafficData[0].RoadData[static_cast<std::size_t>(road)].Lanes[static_cast<std::size_t>(lane)];
}

}  // namespace zindle::test
