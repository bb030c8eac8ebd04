/*
 * Gives the ground of both maps its physic materials and fills the table that says how tyres grip,
 * mark and throw up particles on each of them. BuildGroundMaterials drives it all: it looks up the
 * map roots by name, so the maps have to be in the scene beforehand, then puts materials on their
 * existing colliders. The coast map also gets a sand strip and a wooden deck with colliders of
 * their own. Last come the mark renderers and particle emitters, which the table's rows share. The
 * link between collider and row is the material object itself, created once per call and handed to
 * both sides.
 */
#include "game/content/GroundContent.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/content/Terrain.h"
#include "game/vehicles/physics/GroundMaterialManager.h"
#include "game/vehicles/physics/TireMarksRenderer.h"
#include "game/vehicles/physics/TireParticleEmitter.h"

namespace content {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;
using Tandrel::GroundMaterial;
using Tandrel::TireMarksRenderer;
using Tandrel::TireParticleEmitter;

using PhysicMaterialPtr = std::shared_ptr<engine::PhysicMaterial>;

// Each instance makes five new materials, so colliders and table rows must draw from the same one.
// A second instance would give different objects under equal names.
struct Surfaces {
  PhysicMaterialPtr asphalt = std::make_shared<engine::PhysicMaterial>("Asphalt");
  PhysicMaterialPtr concrete = std::make_shared<engine::PhysicMaterial>("Concrete");
  PhysicMaterialPtr grass = std::make_shared<engine::PhysicMaterial>("Grass");
  PhysicMaterialPtr sand = std::make_shared<engine::PhysicMaterial>("Sand");
  PhysicMaterialPtr wood = std::make_shared<engine::PhysicMaterial>("Wood");
};

// The coast's beach: from the end of the lanes down to the sea, and the pier's deck.
constexpr float kBeachFrom = 151, kBeachTo = 170, kBeachHalfLength = 320;  // m, map-local
constexpr float kBeachRise = 0.05f;  // m above the grass, so the sand draws over it far off
// With the size below, the deck covers x 170 to 210 and z -4 to 4, map-local, so it begins where
// the beach ends at kBeachTo.
const Vector3 kPierDeckCentre{190, 0.7f, 0};  // top middle of the pier's box
const Vector3 kPierDeckSize{40, 0.04f, 8};

// Looks at root objects only and returns the first with exactly this name. Null means the map is
// not in the scene, which the caller has to check.
SceneObject* FindMap(engine::Scene& scene, const char* name) {
  for (SceneObject* root : scene.RootObjects())
    if (root->name() == name) return root;
  return nullptr;
}

// Sets one shared material on the colliders of the named object and of its descendants. The name
// may be a path such as "Terrain/TerrainCollider". A missing object costs only a warning, and the
// rest of the setup goes on.
void SetMaterial(SceneObject* map, const char* objectName, const PhysicMaterialPtr& material) {
  engine::Transform* t = map->transform()->Find(objectName);
  if (!t) {
    engine::Log::Warning("content", map->name() + ": no " + objectName + ", its ground material is not set");
    return;
  }
  for (engine::Collider* c : t->sceneObject()->GetComponentsInChildren<engine::Collider>(true))
    c->SetSharedMaterial(material);
}

// A strip of sand lying on the map's terrain, drawn and solid.
void Beach(engine::Scene& scene, SceneObject* map, const PhysicMaterialPtr& sand) {
  engine::Transform* field = map->transform()->Find("Terrain/TerrainCollider");
  auto* terrain = field ? field->sceneObject()->GetComponent<engine::TerrainCollider>() : nullptr;
  // Checked before anything is created, so a map without usable terrain gets no half-built beach.
  if (!terrain || !terrain->terrainData()) {
    engine::Log::Warning("content", map->name() + ": no terrain under the beach, none built");
    return;
  }
  const engine::HeightField& heights = *terrain->terrainData();
  // The heights are sampled relative to this corner while the vertices are map-local. The
  // subtraction below is right as long as the "Terrain" parent sits at the map's origin, unturned
  // and unscaled.
  const Vector3 corner = field->localPosition();
  const Color colour = TerrainSettings().sand;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Color> colours;
  std::vector<int> triangles;
  // 19 m in 1 m steps gives 19 + 1 = 20 columns. The extra one closes the far edge, and x is
  // spread over the columns so that the last lands on kBeachTo.
  const int columns = static_cast<int>((kBeachTo - kBeachFrom) / 1.0f) + 1;
  // 640 / 20 + 1 = 33 rows, from z -320 to 320. The step is fixed, so twice the half length must
  // stay a multiple of 20: with 325 the last row would stop at 315.
  const int rows = static_cast<int>(2 * kBeachHalfLength / 20.0f) + 1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const float x = kBeachFrom + static_cast<float>(c) * (kBeachTo - kBeachFrom) / static_cast<float>(columns - 1);
      const float z = -kBeachHalfLength + static_cast<float>(r) * 20.0f;
      const float y = heights.SampleHeight(x - corner.x, z - corner.z) + kBeachRise;
      vertices.emplace_back(x, y, z);
      normals.push_back(Vector3::up);
      colours.push_back(colour);
    }
  }
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c + 1 < columns; ++c) {
      // Corners of one grid cell: b is the next column, d the next row, e both. With 20 columns, r
      // = 1 and c = 2 give a = 22, b = 23, d = 42, e = 43, so the triangles are 22-42-43 and
      // 22-43-23.
      const int a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
      // Clockwise seen from above.
      triangles.insert(triangles.end(), {a, d, e, a, e, b});
    }
  }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "Beach";
  // Vertices and triangles are passed without a move because the collision mesh takes over the
  // same vectors further down.
  mesh->SetVertices(vertices);
  mesh->SetColors(std::move(colours));
  mesh->SetTriangles(triangles);
  // Normals and bounds are worked out from the geometry, so this has to follow the vertices and
  // triangles.
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();

  SceneObject* beach = scene.CreateObject("Beach", map->transform());
  // The vertices already hold map-local positions; any offset here would shift the sand off the
  // terrain.
  beach->transform()->SetLocalPosition(Vector3::zero);
  beach->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  // No colour is set on this material, since the sand colour is in the vertices.
  auto look = std::make_shared<engine::Material>();
  look->name = "Beach";
  beach->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(look);
  auto shape = std::make_shared<engine::CollisionMesh>();
  // The collider gets the very grid that is drawn, so wheels rest on the visible sand. Both
  // vectors are empty after these moves.
  shape->vertices = std::move(vertices);
  shape->triangles = std::move(triangles);
  auto* collider = beach->AddComponent<engine::MeshCollider>();
  collider->SetSharedMesh(std::move(shape));
  collider->SetSharedMaterial(sand);
}

// The pier is one of the buildings' boxes; a thin deck on its top carries the wood.
void PierDeck(engine::Scene& scene, SceneObject* map, const PhysicMaterialPtr& wood) {
  // The deck has a collider but no renderer. It is 0.04 m thick around y 0.7, so its top at 0.72
  // lies 2 cm above the pier's box and is touched before the concrete.
  SceneObject* deck = scene.CreateObject("PierDeck", map->transform());
  deck->transform()->SetLocalPosition(kPierDeckCentre);
  auto* box = deck->AddComponent<engine::BoxCollider>();
  box->SetSize(kPierDeckSize);
  box->SetSharedMaterial(wood);
}

TireMarksRenderer* Marks(engine::Scene& scene, SceneObject* parent, const char* name, TireMarksRenderer::Mode mode,
                         float alpha) {
  SceneObject* o = scene.CreateObject(name, parent->transform());
  auto* marks = o->AddComponent<TireMarksRenderer>();
  marks->mode = mode;
  auto look = std::make_shared<engine::Material>();
  look->name = name;
  // The marks' colour is in the vertices (dark, their alpha the intensity); this sets how dark.
  look->color = Color(1, 1, 1, alpha);
  look->renderQueue = 3000;
  marks->material = look;
  return marks;
}

// Filled by position in the calls below, so the field order matters. The smoke's -0.04, 0.8 and
// 3.0 make it rise slowly, slow down and grow to three times its size.
struct ParticleLook {
  Color color1, color2;
  float gravity;     // times the world gravity; below 0 it rises
  float drag;        // per s
  float endSize;     // times the start size at the end of a particle's life
};

TireParticleEmitter* Particles(engine::Scene& scene, SceneObject* parent, const char* name,
                               TireParticleEmitter::Mode mode, const ParticleLook& look) {
  SceneObject* o = scene.CreateObject(name, parent->transform());
  auto* system = o->AddComponent<engine::ParticleSystem>();
  system->main.playOnAwake = false;
  // In world space, particles already released stay where they are instead of following the
  // emitter's object.
  system->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
  system->main.gravityModifier = look.gravity;
  system->main.maxParticles = 600;
  system->limitVelocityOverLifetime.enabled = true;
  system->limitVelocityOverLifetime.drag = look.drag;
  system->colorOverLifetime.enabled = true;
  // Particles fade to nothing over their life, so they don't vanish abruptly at its end.
  system->colorOverLifetime.endAlpha = 0;
  system->sizeOverLifetime.enabled = true;
  system->sizeOverLifetime.endSize = look.endSize;
  auto* emitter = o->AddComponent<TireParticleEmitter>();
  emitter->mode = mode;
  emitter->Color1 = look.color1;
  emitter->Color2 = look.color2;
  emitter->randomColor = true;
  return emitter;
}

}  // namespace

void BuildGroundMaterials(engine::Scene& scene) {
  Surfaces s;
  SceneObject* city = FindMap(scene, "Map1");
  SceneObject* coast = FindMap(scene, "Map2");
  for (SceneObject* map : {city, coast}) {
    // A missing map is skipped without a warning; the manager and its five rows are built even
    // when neither map is found.
    if (!map) continue;
    SetMaterial(map, "Roads", s.asphalt);
    SetMaterial(map, "Buildings", s.concrete);
    SetMaterial(map, "Terrain/TerrainCollider", s.grass);
  }
  if (coast) {
    Beach(scene, coast, s.sand);
    PierDeck(scene, coast, s.wood);
  }

  SceneObject* root = scene.CreateObject("GroundMaterials");
  auto* manager = root->AddComponent<Tandrel::GroundMaterialManager>();
  // Marks on hard ground come from skids; soft ground keeps a rut wherever a tyre presses.
  TireMarksRenderer* asphaltMarks = Marks(scene, root, kAsphaltMarksName, TireMarksRenderer::Mode::PressureAndSkid, 0.85f);
  TireMarksRenderer* soilMarks = Marks(scene, root, kSoilMarksName, TireMarksRenderer::Mode::PressureOnly, 0.3f);
  soilMarks->pressureBoost = -0.3f;
  TireParticleEmitter* smoke = Particles(scene, root, "TireSmoke", TireParticleEmitter::Mode::PressureAndSkid,
                                         {{0.92f, 0.92f, 0.92f, 0.55f}, {0.7f, 0.7f, 0.72f, 0.4f}, -0.04f, 0.8f, 3.0f});
  smoke->emissionRate = 24;
  smoke->maxLifetime = 3;
  smoke->emissionShuffle = 0.3f;
  TireParticleEmitter* dust = Particles(scene, root, "GrassDust", TireParticleEmitter::Mode::PressureAndVelocity,
                                        {{0.45f, 0.38f, 0.24f, 0.5f}, {0.36f, 0.42f, 0.22f, 0.4f}, 0.05f, 1.5f, 2.0f});
  dust->emissionRate = 12;
  dust->maxLifetime = 1.6f;
  dust->minVelocity = 3;
  dust->maxVelocity = 25;
  TireParticleEmitter* sandDust = Particles(scene, root, "SandDust", TireParticleEmitter::Mode::PressureAndVelocity,
                                            {{0.86f, 0.79f, 0.6f, 0.6f}, {0.76f, 0.68f, 0.5f, 0.45f}, 0.1f, 1.2f, 2.5f});
  sandDust->emissionRate = 16;
  sandDust->maxLifetime = 2;
  sandDust->minVelocity = 2;
  sandDust->maxVelocity = 20;

  // Appends one row to the manager's table. Marks and particles are passed as pointers, so several
  // surfaces can share a renderer or emitter.
  auto entry = [&](const PhysicMaterialPtr& material, float grip, float drag, TireMarksRenderer* marks,
                   TireParticleEmitter* particles, GroundMaterial::SurfaceType type) {
    GroundMaterial g;
    g.physicMaterial = material;
    g.grip = grip;
    g.drag = drag;
    g.marksRenderer = marks;
    g.particleEmitter = particles;
    g.surfaceType = type;
    manager->groundMaterials.push_back(g);
  };
  using Type = GroundMaterial::SurfaceType;
  // The roads keep the controller's own grip and drag, which the roster is tuned on.
  entry(s.asphalt, 1.0f, 0.0f, asphaltMarks, smoke, Type::Hard);
  // Same values as asphalt, but a row of its own because concrete is a different material object.
  entry(s.concrete, 1.0f, 0.0f, asphaltMarks, smoke, Type::Hard);
  entry(s.wood, 0.9f, 0.05f, asphaltMarks, smoke, Type::Hard);
  // From here on the ground is soft: grip falls and drag rises, from 0.75 and 0.5 on grass to 0.6
  // and 1.0 on sand. Both leave soil marks, but each has its own dust.
  entry(s.grass, 0.75f, 0.5f, soilMarks, dust, Type::Soft);
  entry(s.sand, 0.6f, 1.0f, soilMarks, sandDust, Type::Soft);
}

}  // namespace content
