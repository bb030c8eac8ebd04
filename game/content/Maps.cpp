#include "game/content/Maps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/content/EconomyContent.h"
#include "game/content/GroundContent.h"
#include "game/content/HazardsContent.h"
#include "game/content/JobsContent.h"
#include "game/content/RewardsContent.h"
#include "game/content/Traffic.h"
#include "game/controls/CameraManager.h"

namespace content {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;

// Gathers coloured boxes and flat quads into one mesh, so a whole map draws in a few calls.
class MeshBuilder {
 public:
  /// A face centred at `c` with outward normal `n`, half extents `u` (right) and `v` (up) seen
  /// from outside; wound clockwise as seen, the front-face rule of the renderer.
  void Face(Vector3 c, Vector3 n, Vector3 u, Vector3 v, const Color& color) {
    int base = static_cast<int>(m_vertices.size());
    Vector3 corners[4] = {c - u - v, c - u + v, c + u + v, c + u - v};
    for (const Vector3& p : corners) {
      m_vertices.push_back(p);
      m_normals.push_back(n);
      m_colors.push_back(color);
    }
    m_triangles.insert(m_triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  /// A flat rectangle facing up at height y over [x0, x1] x [z0, z1].
  void Flat(float x0, float z0, float x1, float z1, float y, const Color& color) {
    Face({(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f}, {0, 1, 0}, {(x1 - x0) * 0.5f, 0, 0}, {0, 0, (z1 - z0) * 0.5f}, color);
  }
  /// A box standing on `base` (centre of its floor) with size `size`; the roof slightly darker.
  void Box(Vector3 base, Vector3 size, const Color& color) {
    Vector3 h = size * 0.5f;
    Vector3 c = base + Vector3(0, h.y, 0);
    Color roof(color.r * 0.7f, color.g * 0.7f, color.b * 0.7f, 1);
    Face(c + Vector3(0, h.y, 0), {0, 1, 0}, {h.x, 0, 0}, {0, 0, h.z}, roof);
    Face(c - Vector3(0, 0, h.z), {0, 0, -1}, {h.x, 0, 0}, {0, h.y, 0}, color);
    Face(c + Vector3(0, 0, h.z), {0, 0, 1}, {-h.x, 0, 0}, {0, h.y, 0}, color);
    Face(c + Vector3(h.x, 0, 0), {1, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, Shade(color, 0.9f));
    Face(c - Vector3(h.x, 0, 0), {-1, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, Shade(color, 0.9f));
  }
  bool empty() const { return m_vertices.empty(); }

  std::shared_ptr<engine::Mesh> Build(const std::string& name) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = name;
    mesh->SetVertices(std::move(m_vertices));
    mesh->SetNormals(std::move(m_normals));
    mesh->SetColors(std::move(m_colors));
    mesh->SetTriangles(std::move(m_triangles));
    mesh->RecalculateBounds();
    return mesh;
  }

  static Color Shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

 private:
  std::vector<Vector3> m_vertices;
  std::vector<Vector3> m_normals;
  std::vector<Color> m_colors;
  std::vector<int> m_triangles;
};

SceneObject* MeshObject(engine::Scene& scene, SceneObject* parent, const std::string& name,
                        std::shared_ptr<engine::Mesh> mesh, const Color& color = Color::white) {
  SceneObject* o = scene.CreateObject(name, parent->transform());
  o->transform()->SetLocalPosition({0, 0, 0});
  o->AddComponent<engine::MeshFilter>()->sharedMesh = std::move(mesh);
  auto material = std::make_shared<engine::Material>();
  material->name = name;
  material->color = color;
  o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  return o;
}

const Color kBuildingColors[] = {{0.78f, 0.74f, 0.68f, 1}, {0.62f, 0.66f, 0.72f, 1}, {0.85f, 0.8f, 0.62f, 1},
                                 {0.7f, 0.5f, 0.42f, 1},   {0.55f, 0.58f, 0.6f, 1},  {0.9f, 0.88f, 0.84f, 1}};
const Color kMarking{0.95f, 0.92f, 0.75f, 1};
const Color kPavementColor{0.6f, 0.6f, 0.58f, 1};

// A slab of pavement: its top at `top` over [x0, x1] x [z0, z1], its sides down to the ground,
// so a kerb shows as a step rather than a gap.
void Slab(MeshBuilder& mesh, float x0, float z0, float x1, float z1, float top, const Color& color) {
  mesh.Flat(x0, z0, x1, z1, top, color);
  const float h = top * 0.5f, hx = (x1 - x0) * 0.5f, hz = (z1 - z0) * 0.5f;
  const float cx = (x0 + x1) * 0.5f, cz = (z0 + z1) * 0.5f;
  const Color side = MeshBuilder::Shade(color, 0.85f);
  mesh.Face({cx, h, z0}, {0, 0, -1}, {hx, 0, 0}, {0, h, 0}, side);
  mesh.Face({cx, h, z1}, {0, 0, 1}, {-hx, 0, 0}, {0, h, 0}, side);
  mesh.Face({x1, h, cz}, {1, 0, 0}, {0, 0, hz}, {0, h, 0}, side);
  mesh.Face({x0, h, cz}, {-1, 0, 0}, {0, 0, -hz}, {0, h, 0}, side);
}

// The streets of a map, laid so that no two surfaces lie over each other: a surface over another
// a few centimetres apart fights it for the same pixels far off (saw-toothed pavement edges
// along roads seen at a slant). Each road's surface, pavement and markings are cut where another
// road crosses it; the crossing belongs to the road along x, and the pavement corners around it
// to the pavements along x.
class RoadNetwork {
 public:
  static constexpr float kPavement = 2;       // m, each side
  static constexpr float kKerb = 0.06f;       // m, pavement above the road
  static constexpr float kMarkingRise = 0.03f;  // m, markings above the road

  /// One straight road along x (alongX) or z through `at`, from `from` to `to`, `width` wide,
  /// its surface at height `y`.
  void Add(bool alongX, float at, float from, float to, float width, float y) { m_roads.push_back({alongX, at, from, to, width * 0.5f, y}); }

  void Build(MeshBuilder& roads, MeshBuilder& marks) const {
    for (const Road& r : m_roads) {
      std::vector<Span> surfaceCuts, pavementCuts, markCuts;
      for (const Road& q : m_roads) {
        if (q.alongX == r.alongX || q.at < r.from || q.at > r.to || r.at < q.from || r.at > q.to) continue;
        const Span crossing{q.at - q.half, q.at + q.half};
        markCuts.push_back(crossing);
        if (r.alongX) {
          pavementCuts.push_back(crossing);
        } else {
          surfaceCuts.push_back(crossing);
          pavementCuts.push_back({crossing.from - kPavement, crossing.to + kPavement});
        }
      }
      for (Span s : Remaining({r.from, r.to}, surfaceCuts)) Strip(roads, r, s, -r.half, r.half, r.y, kRoadColor);
      for (Span s : Remaining({r.from, r.to}, pavementCuts)) {
        PavementStrip(roads, r, s, -r.half - kPavement, -r.half);
        PavementStrip(roads, r, s, r.half, r.half + kPavement);
      }
      for (Span s : Remaining({r.from, r.to}, markCuts))
        for (float a = s.from + 2; a + 3 < s.to; a += 8) Strip(marks, r, {a, a + 3}, -0.15f, 0.15f, r.y + kMarkingRise, kMarking);
    }
  }

 private:
  struct Road {
    bool alongX;
    float at, from, to, half, y;
  };
  struct Span {
    float from, to;
  };

  // What is left of `whole` once `cuts` are taken out, in order.
  static std::vector<Span> Remaining(Span whole, std::vector<Span> cuts) {
    std::sort(cuts.begin(), cuts.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    std::vector<Span> out;
    float start = whole.from;
    for (const Span& c : cuts) {
      if (c.from > start) out.push_back({start, std::min(c.from, whole.to)});
      start = std::max(start, c.to);
      if (start >= whole.to) break;
    }
    if (start < whole.to) out.push_back({start, whole.to});
    return out;
  }

  // A flat strip of road `r` over `along` its length and [across0, across1] off its centre line.
  static void Strip(MeshBuilder& mesh, const Road& r, Span along, float across0, float across1, float y, const Color& c) {
    if (r.alongX) mesh.Flat(along.from, r.at + across0, along.to, r.at + across1, y, c);
    else mesh.Flat(r.at + across0, along.from, r.at + across1, along.to, y, c);
  }
  static void PavementStrip(MeshBuilder& mesh, const Road& r, Span along, float across0, float across1) {
    const float top = r.y + kKerb;
    if (r.alongX) Slab(mesh, along.from, r.at + across0, along.to, r.at + across1, top, kPavementColor);
    else Slab(mesh, r.at + across0, along.from, r.at + across1, along.to, top, kPavementColor);
  }

  std::vector<Road> m_roads;
};

// Static collision from a drawn mesh, so what is seen is what vehicles meet.
void AddMeshCollider(SceneObject* o) {
  auto* filter = o->GetComponent<engine::MeshFilter>();
  if (!filter || !filter->sharedMesh || filter->sharedMesh->triangles().empty()) return;
  auto shape = std::make_shared<engine::CollisionMesh>();
  shape->vertices = filter->sharedMesh->vertices();
  shape->triangles = filter->sharedMesh->triangles();
  o->AddComponent<engine::MeshCollider>()->SetSharedMesh(std::move(shape));
}

void Water(engine::Scene& scene, SceneObject* map, float y) {
  MeshBuilder water;
  water.Flat(-1500, -1500, 1500, 1500, y, kWaterColor);
  MeshObject(scene, map, "Water", water.Build("Water"));
}

void Ground(engine::Scene& scene, SceneObject* map, const TerrainSettings& settings) {
  SceneObject* terrain = MeshObject(scene, map, "Terrain", BuildTerrainMesh(settings));
  // The height field starts at its object's origin, the map's corner.
  SceneObject* field = scene.CreateObject("TerrainCollider", terrain->transform());
  field->transform()->SetLocalPosition({-settings.size * 0.5f, 0, -settings.size * 0.5f});
  field->AddComponent<engine::TerrainCollider>()->SetTerrainData(BuildTerrainHeightField(settings));
}

// Roads and buildings collide; the markings lie on the road and would only add bumps.
void RoadsAndBuildings(engine::Scene& scene, SceneObject* map, MeshBuilder& roads, MeshBuilder& marks,
                       MeshBuilder& buildings) {
  AddMeshCollider(MeshObject(scene, map, "Roads", roads.Build("Roads")));
  MeshObject(scene, map, "RoadMarkings", marks.Build("RoadMarkings"));
  AddMeshCollider(MeshObject(scene, map, "Buildings", buildings.Build("Buildings")));
}

}  // namespace

void MapOverviewCamera::LateUpdate() {
  // Out of the menu, a camera manager that follows the player owns the camera.
  if (CameraManager* rig = CameraManager::Instance.get();
      rig && rig->CurrentCameraMode != CameraManager::CameraMode::Menu)
    return;
  for (const View& view : views) {
    SceneObject* map = view.map.get();
    if (!map || !map->activeInHierarchy()) continue;
    if (map == m_shown.get()) return;
    m_shown = map;
    engine::Transform* root = map->transform();
    transform()->SetPosition(root->TransformPoint(view.position));
    transform()->LookAt(root->TransformPoint(view.lookAt));
    return;
  }
}

void BuildCityMap(engine::Scene& scene, SceneObject* map) {
  TerrainSettings ground;
  Ground(scene, map, ground);
  Water(scene, map, -2.5f);

  MeshBuilder roads, marks, buildings;
  const float kRoadY = 0.06f, kBlock = 100, kWidth = 12;
  RoadNetwork streets;
  for (int i = -3; i <= 3; ++i) {
    streets.Add(true, i * kBlock, -330, 330, kWidth, kRoadY);
    streets.Add(false, i * kBlock, -330, 330, kWidth, kRoadY);
  }
  streets.Build(roads, marks);
  // Buildings fill each block inside its pavement, taller towards the centre.
  engine::Rng rng(1234);
  for (int bx = -3; bx < 3; ++bx) {
    for (int bz = -3; bz < 3; ++bz) {
      const float x0 = bx * kBlock + kWidth, z0 = bz * kBlock + kWidth, inner = kBlock - 2 * kWidth;
      const float centre = std::sqrt(static_cast<float>((bx + 0.5f) * (bx + 0.5f) + (bz + 0.5f) * (bz + 0.5f)));
      if ((bx * 7 + bz * 3 + 21) % 4 == 0) {
        // A park: lawn with trees.
        for (int t = 0; t < 9; ++t) {
          float x = x0 + inner * (0.2f + 0.3f * (t % 3)) + rng.Range(-4.0f, 4.0f);
          float z = z0 + inner * (0.2f + 0.3f * (t / 3)) + rng.Range(-4.0f, 4.0f);
          buildings.Box({x, 0, z}, {1, 3, 1}, {0.4f, 0.28f, 0.18f, 1});
          float crown = rng.Range(5.0f, 8.0f);
          buildings.Box({x, 2.5f, z}, {crown, crown, crown}, {0.2f, 0.42f, 0.17f, 1});
        }
        continue;
      }
      for (int k = 0; k < 4; ++k) {
        float w = inner * 0.5f - 3;
        float x = x0 + (k % 2) * inner * 0.5f + inner * 0.25f;
        float z = z0 + (k / 2) * inner * 0.5f + inner * 0.25f;
        float height = rng.Range(8.0f, 20.0f) + std::max(0.0f, 4 - centre) * rng.Range(6.0f, 14.0f);
        const Color& c = kBuildingColors[static_cast<std::size_t>(rng.Range(0, 6))];
        buildings.Box({x, 0, z}, {w, height, w}, c);
      }
    }
  }
  RoadsAndBuildings(scene, map, roads, marks, buildings);
}

void BuildCoastMap(engine::Scene& scene, SceneObject* map) {
  TerrainSettings ground;
  ground.seaSide = 160;
  ground.hillHeight = 24;
  Ground(scene, map, ground);
  Water(scene, map, -1.0f);

  MeshBuilder roads, marks, buildings;
  const float kRoadY = 0.06f, kWidth = 10;
  // The shore road, a high street through the town and the lanes down to the sea.
  RoadNetwork streets;
  streets.Add(false, 120, -320, 320, kWidth, kRoadY);
  streets.Add(false, 0, -320, 320, kWidth, kRoadY);
  for (int i = -2; i <= 2; ++i) streets.Add(true, i * 110.0f, -120, 150, kWidth, kRoadY);
  streets.Build(roads, marks);
  engine::Rng rng(4321);
  for (int i = -2; i < 2; ++i) {
    for (float x : {-90.0f, -40.0f, 40.0f, 80.0f}) {
      for (int k = 0; k < 2; ++k) {
        float z = i * 110.0f + 30 + k * 45;
        float height = rng.Range(5.0f, 11.0f);
        const Color& c = kBuildingColors[static_cast<std::size_t>(rng.Range(0, 6))];
        buildings.Box({x, 0, z}, {rng.Range(14.0f, 22.0f), height, rng.Range(14.0f, 22.0f)}, c);
      }
    }
  }
  // A pier out over the water from the shore road.
  buildings.Box({190, -1.5f, 0}, {40, 2.2f, 8}, {0.55f, 0.42f, 0.3f, 1});
  RoadsAndBuildings(scene, map, roads, marks, buildings);
}

void BuildMapWorlds(engine::Scene& scene, MapLife life) {
  SceneObject* city = nullptr;
  SceneObject* coast = nullptr;
  for (SceneObject* root : scene.RootObjects()) {
    if (root->name() == "Map1") city = root;
    else if (root->name() == "Map2") coast = root;
  }
  if (city) BuildCityMap(scene, city);
  else engine::Log::Warning("content", "no Map1 root, city not built");
  if (coast) BuildCoastMap(scene, coast);
  else engine::Log::Warning("content", "no Map2 root, coast not built");
  if (life == MapLife::Full) {
    BuildGroundMaterials(scene);
    BuildHazards(scene, city, coast);
    BuildTraffic(scene);
    BuildJobs(scene);
    BuildEconomy(scene);
    BuildRewards(scene);
  }

  SceneObject* sun = scene.CreateObject("Sun");
  sun->transform()->SetEulerAngles({50, -30, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->type = engine::LightType::Directional;
  light->color = {1.0f, 0.96f, 0.88f, 1};
  light->intensity = 0.9f;

  if (!scene.FindWithTag("MainCamera")) {
    SceneObject* eye = scene.CreateObject("Main Camera");
    eye->SetTag("MainCamera");
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->fieldOfView = 60;
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 1500;
    camera->backgroundColor = kSkyColor;
    auto* overview = eye->AddComponent<MapOverviewCamera>();
    // Over the south edge of the city looking up its main street; over the coast town towards the
    // sea. Both stand behind their map's spawn point, where a driving camera starts trailing.
    if (city) overview->views.push_back({city, {0, 45, -345}, {0, 0, 20}});
    if (coast) overview->views.push_back({coast, {0, 40, -300}, {100, 0, 20}});
    eye->transform()->SetPosition({0, 45, -345});
    eye->transform()->LookAt(Vector3(0, 0, 20));
  }
}

}  // namespace content
