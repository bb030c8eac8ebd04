#include "game/content/HazardsContent.h"

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/vehicles/RestorePointManager.h"
#include "game/vehicles/WrapMonitor.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vector3;

constexpr int kIgnoreRaycastLayer = 2;  // ground probes and the traffic's ray casts pass through water
constexpr float kDepth = 80;            // m of water under the surface; deep enough to sink in
constexpr float kFar = 1500;            // m, the edge of the drawn sea

// A trigger box of water from `x0, z0` to `x1, z1` (map-local), its top a little over the
// surface so a vehicle is in as soon as its body dips.
void WaterVolume(engine::Scene& scene, SceneObject* map, const std::string& name, float x0, float z0, float x1, float z1,
                 float surface) {
  SceneObject* o = scene.CreateObject(name, map->transform());
  o->SetTag("Water");
  o->SetLayer(kIgnoreRaycastLayer);
  const float top = surface + 0.3f;
  o->transform()->SetLocalPosition({(x0 + x1) * 0.5f, top - kDepth * 0.5f, (z0 + z1) * 0.5f});
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize({x1 - x0, kDepth, z1 - z0});
  box->SetIsTrigger(true);
}

// The sea around the ground of a map of `half` metres' half size; the corners overlap.
void SurroundingSea(engine::Scene& scene, SceneObject* map, float half, float surface) {
  WaterVolume(scene, map, "WaterNorth", -kFar, half, kFar, kFar, surface);
  WaterVolume(scene, map, "WaterSouth", -kFar, -kFar, kFar, -half, surface);
  WaterVolume(scene, map, "WaterEast", half, -kFar, kFar, kFar, surface);
  WaterVolume(scene, map, "WaterWest", -kFar, -kFar, -half, kFar, surface);
}

void Wrap(engine::Scene& scene, SceneObject* map) {
  // Around the map's own centre: the maps lie 2000 m apart and only one is active.
  auto* wrap = scene.CreateObject("WrapMonitor", map->transform())->AddComponent<WrapMonitor>();
  const Vector3 c = map->transform()->position();
  wrap->leftX = c.x - 1000;
  wrap->rightX = c.x + 1000;
  wrap->bottomZ = c.z - 1000;
  wrap->topZ = c.z + 1000;
}

// A restore point on a road, facing `heading` along it (map-local position).
void Point(engine::Scene& scene, RestorePointManager& points, SceneObject* map, const char* name, Vector3 at,
           float heading) {
  SceneObject* o = scene.CreateObject(name, points.transform());
  o->transform()->SetPosition(map->transform()->TransformPoint(at));
  o->transform()->SetRotation(map->transform()->rotation() * engine::Quaternion::Euler(0, heading, 0));
}

// A wooden ramp from the shore up onto the pier's deck, so the pier can be driven on.
void PierRamp(engine::Scene& scene, SceneObject* coast) {
  SceneObject* ramp = scene.CreateObject("PierRamp", coast->transform());
  // From the sand at x = 146 (level 0) to the deck's edge at x = 170 (0.7 m up).
  ramp->transform()->SetLocalPosition({158, 0.15f, 0});
  ramp->transform()->SetLocalEulerAngles({0, 0, 1.67f});
  ramp->transform()->SetLocalScale({24.2f, 0.4f, 8});
  ramp->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::CreatePrimitive(engine::PrimitiveType::Cube);
  auto material = std::make_shared<engine::Material>();
  material->name = "PierRamp";
  material->color = {0.5f, 0.38f, 0.27f, 1};
  ramp->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  ramp->AddComponent<engine::BoxCollider>();
}

}  // namespace

void BuildHazards(engine::Scene& scene, SceneObject* city, SceneObject* coast) {
  auto* points = scene.CreateObject("RestorePoints")->AddComponent<RestorePointManager>();
  if (city) {
    // The city's ground is 800 m square; the sea lies round it below the cliffs.
    SurroundingSea(scene, city, 400, -2.5f);
    Wrap(scene, city);
    // The middle and the crossings half way out on each side, along the streets.
    Point(scene, *points, city, "CityCentre", {0, 0.6f, 0}, 0);
    Point(scene, *points, city, "CityNorth", {0, 0.6f, 200}, 0);
    Point(scene, *points, city, "CitySouth", {0, 0.6f, -200}, 0);
    Point(scene, *points, city, "CityEast", {200, 0.6f, 0}, 90);
    Point(scene, *points, city, "CityWest", {-200, 0.6f, 0}, 270);
    Point(scene, *points, city, "CityNorthEast", {300, 0.6f, 300}, 180);
    Point(scene, *points, city, "CitySouthWest", {-300, 0.6f, -300}, 0);
  }
  if (coast) {
    // The sea east of the shore (the ground dips under the surface at x = 165) and round the rest.
    WaterVolume(scene, coast, "WaterSea", 165, -kFar, kFar, kFar, -1.0f);
    SurroundingSea(scene, coast, 400, -1.0f);
    PierRamp(scene, coast);
    Wrap(scene, coast);
    Point(scene, *points, coast, "CoastTown", {0, 0.6f, 0}, 0);
    Point(scene, *points, coast, "CoastTownNorth", {0, 0.6f, 200}, 0);
    Point(scene, *points, coast, "CoastTownSouth", {0, 0.6f, -200}, 180);
    Point(scene, *points, coast, "ShoreRoadPier", {120, 0.6f, 10}, 0);
    Point(scene, *points, coast, "ShoreRoadNorth", {120, 0.6f, 250}, 180);
    Point(scene, *points, coast, "ShoreRoadSouth", {120, 0.6f, -250}, 0);
  }
}

}  // namespace content
