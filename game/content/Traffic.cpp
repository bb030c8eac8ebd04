/*
 * Turns street graphs into lane networks for the traffic and sets up the layers and navigation
 * meshes that go with them. A grid of nodes and edges becomes two opposite lanes per edge and a
 * set of turning curves per node, and a later pass links lanes to their successors by road and
 * lane index. BuildTraffic drives this for both maps, stores the networks in the scene's traffic
 * manager and finishes with the cars. It relies on the map roots, their "Roads" objects and the
 * manager being in the scene already.
 */
#include "game/content/Traffic.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/content/Maps.h"
#include "game/world/LaneBezierHandler.h"
#include "game/world/TrafficLaneManager.h"

namespace content {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

constexpr const char* kTag = "content";
// Lanes stop this far outside the crossing area, so a car waiting to enter stays clear of it.
constexpr float kWaitMargin = 3;
// Share of a quarter circle's radius at which cubic control points make a near-round turn.
constexpr float kRoundTurn = 0.5523f;

// One edge as seen from one of its nodes. Each edge yields two arms with opposite directions, and
// an arm's position in its node's list also indexes the turn table.
struct Arm {
  int edge;           // index into grid.edges
  int neighbour;      // node at the other end
  Vector3 direction;  // from the node towards the neighbour, unit, horizontal
};

Vector3 Flat(Vector3 v) { return Vector3(v.x, 0, v.z).normalized(); }
// Right-hand side of a heading (left-handed axes: up x forward = right).
Vector3 RightOf(Vector3 heading) { return Vector3::Cross(Vector3::up, heading); }

/// One lane object: the curve from `p0` to `p3` with control points `p1`, `p2`, its six headings
/// and its length measured as the traffic measures it.
LaneBezierHandler* MakeLane(engine::Scene& scene, Transform* road, const std::string& name, Vector3 p0, Vector3 p1,
                            Vector3 p2, Vector3 p3) {
  SceneObject* start = scene.CreateObject(name, road);
  start->transform()->SetPosition(p0);
  SceneObject* end = scene.CreateObject("End", start->transform());
  end->transform()->SetPosition(p3);
  auto* curve = start->AddComponent<LaneBezierHandler>();
  curve->IsStartPoint = true;
  curve->EndPoint = end->transform();
  const Vector3 controls[2] = {p1, p2};
  for (int i = 0; i < 2; ++i) {
    SceneObject* point = scene.CreateObject("Bezier " + std::to_string(i), start->transform());
    point->transform()->SetPosition(controls[i]);
    curve->BezierPoints.emplace_back(point->transform());
  }
  // The end point and both control points must be placed before this, because the headings sampled
  // below come from the finished curve.
  curve->UpdateCachedPoints();
  // Samples t = 0, 0.2, 0.4, 0.6, 0.8 and 1. Where a control point coincides with its end, the
  // curve's velocity vanishes there and gives no direction to look along, so the straight line
  // from start to end is used instead.
  for (int k = 0; k <= 5; ++k) {
    Vector3 heading = curve->GetVelocity(static_cast<float>(k) / 5.0f);
    if (heading.sqrMagnitude() < 1e-8f) heading = p3 - p0;
    curve->CachedDir[static_cast<std::size_t>(k)] = Quaternion::LookRotation(heading, Vector3::up);
  }
  curve->GetLength(10, true);
  return curve;
}

/// A straight lane, its control points a third and two thirds along.
LaneBezierHandler* StraightLane(engine::Scene& scene, Transform* road, const std::string& name, Vector3 from,
                                Vector3 to) {
  return MakeLane(scene, road, name, from, Vector3::Lerp(from, to, 1.0f / 3), Vector3::Lerp(from, to, 2.0f / 3), to);
}

// The road id must be the index the road will have in RoadData, as successors are looked up by it.
// Successor lists stay empty here and are filled once all the roads and pieces exist.
TrafficLaneData LaneRecord(LaneBezierHandler* curve, int roadId) {
  TrafficLaneData lane;
  lane.StartLane = curve->transform();
  lane.EndLane = curve->EndPoint;
  lane.Bezier = curve;
  lane.RoadID = roadId;
  return lane;
}

}  // namespace

RoadGrid CityRoadGrid() {
  // The streets every 100 m; the stubs past the outer crossings carry no lanes.
  RoadGrid grid;
  grid.halfWidth = 6;
  // Seven streets each way give 49 nodes from -300 to 300 m. Node (i, j) has index j * 7 + i, so
  // the centre crossing (3, 3) is node 24.
  constexpr int kSide = 7;
  for (int j = 0; j < kSide; ++j)
    for (int i = 0; i < kSide; ++i) grid.nodes.emplace_back((i - 3) * 100.0f, 0, (j - 3) * 100.0f);
  for (int j = 0; j < kSide; ++j) {
    for (int i = 0; i < kSide; ++i) {
      const int n = j * kSide + i;
      // Links a node only to its neighbours towards +x and +z, so no road is entered twice: 42
      // edges each way, 84 in all.
      if (i + 1 < kSide) grid.edges.emplace_back(n, n + 1);
      if (j + 1 < kSide) grid.edges.emplace_back(n, n + kSide);
    }
  }
  return grid;
}

RoadGrid CoastRoadGrid() {
  // The high street (x = 0) and the shore road (x = 120) joined by the five lanes to the sea.
  RoadGrid grid;
  grid.halfWidth = 5;
  // Each pass adds a pair, which puts the high street on even indices and the shore road on odd
  // ones; the edges below depend on that order.
  for (int i = -2; i <= 2; ++i) {
    grid.nodes.emplace_back(0.0f, 0, i * 110.0f);
    grid.nodes.emplace_back(120.0f, 0, i * 110.0f);
  }
  for (int i = 0; i < 5; ++i) {
    grid.edges.emplace_back(2 * i, 2 * i + 1);
    // The last pair has no next pair to join. The result is 5 cross lanes and 4 stretches along
    // each long road, 13 edges over 10 nodes.
    if (i < 4) {
      grid.edges.emplace_back(2 * i, 2 * i + 2);
      grid.edges.emplace_back(2 * i + 1, 2 * i + 3);
    }
  }
  return grid;
}

// Index layout of the result: entries 0 to edgeCount - 1 are the roads in edge order, and entry
// edgeCount + n is the piece of node n. Every road id and successor below is computed from this
// layout, so nothing may be inserted between or reordered.
MapTrafficData BuildRoadNetwork(engine::Scene& scene, Transform* parent, Vector3 origin, const RoadGrid& grid) {
  const float offset = grid.halfWidth * 0.5f;
  // For the city, a half width of 6 gives lanes 3 m off the centre line that stop 9 m from each
  // node, so a 100 m road carries lanes 82 m long.
  const float box = grid.halfWidth + kWaitMargin;
  const int nodeCount = static_cast<int>(grid.nodes.size());
  const int edgeCount = static_cast<int>(grid.edges.size());
  auto at = [&](int node) { return origin + grid.nodes[static_cast<std::size_t>(node)] + Vector3(0, grid.y, 0); };

  std::vector<std::vector<Arm>> arms(static_cast<std::size_t>(nodeCount));
  for (int e = 0; e < edgeCount; ++e) {
    const auto [a, b] = grid.edges[static_cast<std::size_t>(e)];
    const Vector3 d = Flat(at(b) - at(a));
    arms[static_cast<std::size_t>(a)].push_back({e, b, d});
    arms[static_cast<std::size_t>(b)].push_back({e, a, -d});
  }

  MapTrafficData map;
  SceneObject* network = scene.CreateObject("TrafficNetwork", parent);
  // Roads: lane 0 runs from the edge's first node to its second, lane 1 back.
  for (int e = 0; e < edgeCount; ++e) {
    const auto [a, b] = grid.edges[static_cast<std::size_t>(e)];
    SceneObject* roadObj = scene.CreateObject("Road_" + std::to_string(e), network->transform());
    TrafficRoadData road;
    road.RoadObj = roadObj;
    for (int lane = 0; lane < 2; ++lane) {
      const int from = lane == 0 ? a : b, to = lane == 0 ? b : a;
      const Vector3 d = Flat(at(to) - at(from));
      // The offset is to the right of each lane's own heading, which puts the two lanes on
      // opposite sides. On a road towards +x, lane 0 lies at -z and lane 1 at +z.
      const Vector3 side = RightOf(d) * offset;
      LaneBezierHandler* curve = StraightLane(scene, roadObj->transform(), "Lane_" + std::to_string(lane),
                                              at(from) + d * box + side, at(to) - d * box + side);
      road.Lanes.push_back(LaneRecord(curve, e));
    }
    road.LaneCount = 2;
    map.RoadData.push_back(std::move(road));
  }

  // Intersection pieces: piece n is road edgeCount + n; its lanes run from arm i to arm o.
  std::vector<std::vector<std::vector<int>>> pieceLane(static_cast<std::size_t>(nodeCount));
  for (int n = 0; n < nodeCount; ++n) {
    const auto& nodeArms = arms[static_cast<std::size_t>(n)];
    // With a single arm there is no other arm to turn into, so the piece gets no lanes and the
    // lane arriving here ends without a successor. The build still carries on.
    if (nodeArms.size() < 2) engine::Log::Warning(kTag, "traffic node " + std::to_string(n) + " is a dead end");
    SceneObject* pieceObj = scene.CreateObject("Intersection_" + std::to_string(n), network->transform());
    TrafficRoadData piece;
    piece.RoadObj = pieceObj;
    piece.IntersectionID = n;
    auto& lanesFrom = pieceLane[static_cast<std::size_t>(n)];
    // -1 means no lane. The diagonal keeps it, because a car is not given a turn back into the arm
    // it came from.
    lanesFrom.assign(nodeArms.size(), std::vector<int>(nodeArms.size(), -1));
    for (std::size_t i = 0; i < nodeArms.size(); ++i) {
      const Vector3 in = -nodeArms[i].direction;
      // The same point at which the arriving road lane ends, as p3 is the point at which the
      // leaving lane starts. Both are built from box and offset, so the curves join without a gap
      // as long as roads and pieces use the same values.
      const Vector3 p0 = at(n) + nodeArms[i].direction * box + RightOf(in) * offset;
      for (std::size_t o = 0; o < nodeArms.size(); ++o) {
        if (o == i) continue;
        const Vector3 out = nodeArms[o].direction;
        const Vector3 p3 = at(n) + out * box + RightOf(out) * offset;
        const std::string name = "Lane_" + std::to_string(i) + "_" + std::to_string(o);
        LaneBezierHandler* curve;
        // Arms within about 8 degrees of straight on count as going straight.
        if (Vector3::Dot(in, out) > 0.99f) {
          curve = StraightLane(scene, pieceObj->transform(), name, p0, p3);
        } else {
          // Along the way in up to the corner, then out along the way out.
          const float reach = std::max(0.5f, Vector3::Dot(p3 - p0, in));
          // In the city, a right turn spans 6 m both ways and a left turn 12 m, so the control
          // points sit 3.3 m and 6.6 m from their ends. The floor of 0.5 keeps a control point
          // ahead of its end when the arms meet so sharply that the projection is zero or
          // negative.
          const float leave = std::max(0.5f, Vector3::Dot(p3 - p0, out));
          curve = MakeLane(scene, pieceObj->transform(), name, p0, p0 + in * (reach * kRoundTurn),
                           p3 - out * (leave * kRoundTurn), p3);
        }
        curve->IsIntersection = true;
        curve->WaitForClearIntersection = true;
        TrafficLaneData lane = LaneRecord(curve, edgeCount + n);
        lane.WaitForClearIntersection = true;
        // The size before the push is the index the new lane is about to get.
        lanesFrom[i][o] = static_cast<int>(piece.Lanes.size());
        piece.Lanes.push_back(std::move(lane));
      }
    }
    piece.LaneCount = static_cast<int>(piece.Lanes.size());
    map.RoadData.push_back(std::move(piece));
  }

  // Successors: a road lane goes on into every turn of the piece it arrives at; a turn goes on
  // into the road lane leaving by its arm.
  auto armIndex = [&](int node, int edge) {
    // A plain search, as a node has few arms. For an edge that touches the node it finds a match,
    // since the arms were made from the same edge list.
    const auto& nodeArms = arms[static_cast<std::size_t>(node)];
    for (std::size_t k = 0; k < nodeArms.size(); ++k)
      if (nodeArms[k].edge == edge) return static_cast<int>(k);
    return -1;
  };
  for (int e = 0; e < edgeCount; ++e) {
    const auto [a, b] = grid.edges[static_cast<std::size_t>(e)];
    for (int lane = 0; lane < 2; ++lane) {
      const int arrive = lane == 0 ? b : a;
      const int arm = armIndex(arrive, e);
      // These references stay valid because RoadData and its lane lists no longer grow from here
      // on.
      TrafficLaneData& record = map.RoadData[static_cast<std::size_t>(e)].Lanes[static_cast<std::size_t>(lane)];
      // The row of the turn table for the arm of arrival. At a four-arm crossing this gives three
      // successors, at a corner with two arms just one.
      for (int turn : pieceLane[static_cast<std::size_t>(arrive)][static_cast<std::size_t>(arm)])
        if (turn >= 0) record.JointLanes.push_back({edgeCount + arrive, turn});
      record.JointLaneCount = static_cast<int>(record.JointLanes.size());
    }
  }
  for (int n = 0; n < nodeCount; ++n) {
    const auto& nodeArms = arms[static_cast<std::size_t>(n)];
    TrafficRoadData& piece = map.RoadData[static_cast<std::size_t>(edgeCount + n)];
    for (std::size_t i = 0; i < nodeArms.size(); ++i) {
      for (std::size_t o = 0; o < nodeArms.size(); ++o) {
        const int laneId = pieceLane[static_cast<std::size_t>(n)][i][o];
        if (laneId < 0) continue;
        const int edge = nodeArms[o].edge;
        // Lane 0 starts at the edge's first node, so it is the lane that leaves n when n comes
        // first; otherwise lane 1 leaves.
        const int leaving = grid.edges[static_cast<std::size_t>(edge)].first == n ? 0 : 1;
        TrafficLaneData& record = piece.Lanes[static_cast<std::size_t>(laneId)];
        record.JointLanes.push_back({edge, leaving});
        record.JointLaneCount = 1;
      }
    }
  }
  // Authoring links of the curves, as the records have them.
  for (TrafficRoadData& road : map.RoadData)
    for (TrafficLaneData& lane : road.Lanes)
      for (const JointLaneData& joint : lane.JointLanes)
        lane.Bezier->JointLanes.push_back(
            map.RoadData[static_cast<std::size_t>(joint.RoadID)].Lanes[static_cast<std::size_t>(joint.LaneID)].StartLane);
  map.RoadCount = static_cast<int>(map.RoadData.size());
  return map;
}

// A null map, a missing "Roads" child, a missing filter and a missing mesh all end in the same
// warning and a null result, which the caller must check.
std::shared_ptr<engine::NavMeshData> BuildRoadNavMesh(SceneObject* map) {
  Transform* roads = map ? map->transform()->Find("Roads") : nullptr;
  auto* filter = roads ? roads->sceneObject()->GetComponent<engine::MeshFilter>() : nullptr;
  const engine::Mesh* mesh = filter ? filter->sharedMesh.get() : nullptr;
  if (!mesh) {
    engine::Log::Warning(kTag, "no road mesh to build a navigation mesh from");
    return nullptr;
  }
  // Only the carriageway: the pavements beside it are not for driving.
  const auto& colors = mesh->colors();
  const auto& triangles = mesh->triangles();
  // Tells road from pavement by vertex colour, within 0.01 per channel. A mesh without colours
  // counts as road throughout.
  auto isRoad = [&](int v) {
    if (colors.empty()) return true;
    const engine::Color& c = colors[static_cast<std::size_t>(v)];
    return std::fabs(c.r - kRoadColor.r) < 0.01f && std::fabs(c.g - kRoadColor.g) < 0.01f &&
           std::fabs(c.b - kRoadColor.b) < 0.01f;
  };
  // Moved from the object's space into world space. The full vertex list is kept even though
  // triangles are dropped, so the mesh's indices remain valid.
  std::vector<Vector3> vertices;
  vertices.reserve(mesh->vertices().size());
  for (const Vector3& v : mesh->vertices()) vertices.push_back(roads->TransformPoint(v));
  // A triangle stays only if all three corners have the road colour, so one that touches another
  // colour is left out.
  std::vector<int> kept;
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
    if (isRoad(triangles[t]) && isRoad(triangles[t + 1]) && isRoad(triangles[t + 2]))
      kept.insert(kept.end(), {triangles[t], triangles[t + 1], triangles[t + 2]});
  engine::NavMeshBuildSettings settings;
  settings.agentRadius = 1.0f;
  settings.cellSize = 0.5f;
  settings.cellHeight = 0.2f;
  return engine::NavMeshData::Build(vertices, kept, settings);
}

// Run it after the maps and the traffic manager are in the scene. The layers are named even if the
// manager is missing; nothing else is done in that case.
void BuildTraffic(engine::Scene& scene) {
  engine::Layers::SetName(kRoadLayer, "Road");
  engine::Layers::SetName(kPlayerLayer, "Player");
  engine::Layers::SetName(kTrafficLayer, "Traffic");
  TrafficLaneManager* manager = scene.FindObjectOfType<TrafficLaneManager>(true);
  if (!manager) {
    engine::Log::Warning(kTag, "no traffic manager; the maps have no traffic");
    return;
  }
  SceneObject* maps[2] = {nullptr, nullptr};
  for (SceneObject* root : scene.RootObjects()) {
    if (root->name() == "Map1") maps[0] = root;
    else if (root->name() == "Map2") maps[1] = root;
  }
  const RoadGrid grids[2] = {CityRoadGrid(), CoastRoadGrid()};
  manager->TrafficData.clear();
  for (int m = 0; m < 2; ++m) {
    SceneObject* map = maps[m];
    if (!map) {
      engine::Log::Warning(kTag, "no Map" + std::to_string(m + 1) + " root; that map has no traffic");
      // An empty entry holds the place of the missing map, so that Map2's network stays at index 1
      // when Map1 is absent.
      manager->TrafficData.emplace_back();
      continue;
    }
    if (Transform* roads = map->transform()->Find("Roads")) roads->sceneObject()->SetLayer(kRoadLayer);
    // The root's position is passed as the origin because lane points are set in world space; a
    // map's rotation or scale is not applied to the grid.
    manager->TrafficData.push_back(
        BuildRoadNetwork(scene, map->transform(), map->transform()->position(), grids[m]));
    if (auto navMesh = BuildRoadNavMesh(map)) engine::NavMesh::AddNavMeshData(std::move(navMesh));
  }
  BuildTrafficCars(scene, *manager);
}

}  // namespace content
